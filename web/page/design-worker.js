// The design file's reading, checking and series in a Web Worker, so that a large design leaves
// the page responsive. The worker holds an engine of its own, made from the page's engine source
// (a blob: a page opened from the disk may start no worker from a file), with the experiment
// loaded at each design file; the page's own engine keeps the single measurements and the result
// file. The worker starts, and makes its engine, once an experiment offers the series mode, so
// that a file chosen waits for no compiling. Each request is a promise of the engine's answer,
// with its progress reported on the way.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.designWorker = (() => {
  // The worker's side, run there from its source: one design file at a time, in its memory.
  function serve() {
    const FOLDER = "/terv";
    const READ_STEP = 1 << 20;  // bytes read between two progress reports
    const RUN_STEPS = 100;      // progress reports of a series run
    let engine = null;
    let session = null;
    let path = null;
    // The engine is made as soon as the worker starts, before a file is chosen; a failure is
    // answered to the first request.
    const ready = createEngine().then((made) => {  // defined by the engine source before this one
      engine = made;
      engine.FS.mkdirTree(FOLDER);
      session = new engine.WebSession();
    });
    ready.catch(() => {});

    function forget() {
      if (path) engine.FS.unlink(path);
      path = null;
    }

    async function read(file, report) {
      const bytes = new Uint8Array(file.size);
      for (let at = 0; at < file.size; at += READ_STEP) {
        const part = new Uint8Array(await file.slice(at, at + READ_STEP).arrayBuffer());
        bytes.set(part, at);
        report({ read: at + part.length, size: file.size });
      }
      return bytes;
    }

    // A series' answer, with the file's bytes when its results were written; the file is let go.
    function finished(answer) {
      if (answer.ok) answer.bytes = engine.FS.readFile(path);
      forget();
      return answer;
    }

    const handlers = {
      async open({ file, definition, separator }, report) {
        await ready;
        session.closeDesignFile();
        forget();
        const loaded = session.load(definition, separator);
        if (!loaded.ok) return loaded;
        const bytes = await read(file, report);
        report({ parsing: true });
        path = `${FOLDER}/${file.name.replace(/[\\/]/g, "_")}`;
        engine.FS.writeFile(path, bytes);
        const opened = session.openDesignFile(path);
        if (!opened.ok) forget();
        return opened;
      },
      check({ first }) {
        const checked = session.checkDesignFile(first);
        if (!checked.ok) forget();
        return checked;
      },
      close() {
        session.closeDesignFile();
        forget();
        return { ok: true };
      },
      cases() {
        const given = session.designCases();
        if (!given.ok) forget();
        return given;
      },
      save({ results }) {
        return finished(session.saveSeriesResults(results));
      },
      run(_, report) {
        const total = session.startSeries();
        const step = Math.max(1, Math.ceil(total / RUN_STEPS));
        for (let done = 0; done >= 0; done = session.measureCases(step)) report({ done, total });
        return finished(session.finishSeries());
      },
    };

    self.onmessage = async ({ data }) => {
      const report = (progress) => self.postMessage({ id: data.id, progress });
      try {
        const answer = await handlers[data.kind](data, report);
        self.postMessage({ id: data.id, answer }, answer.bytes ? [answer.bytes.buffer] : []);
      } catch (error) {
        self.postMessage({ id: data.id, error: String(error) });
      }
    };
  }

  let worker = null;
  let lastId = 0;
  const pending = new Map();  // id → {resolve, reject, progress}

  // The engine's source as the page has it; its outer function gave it the script's folder,
  // which a blob has none of.
  function make() {
    const source = `"use strict";\nvar _scriptDir;\nvar createEngine = ${createEngine};\n(${serve})();\n`;
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    const made = new Worker(url);
    URL.revokeObjectURL(url);
    made.onmessage = ({ data }) => {
      const waiting = pending.get(data.id);
      if (data.progress) return waiting.progress(data.progress);
      pending.delete(data.id);
      if (data.error) waiting.reject(new Error(data.error));
      else waiting.resolve(data.answer);
    };
    made.onerror = (event) => {
      for (const waiting of pending.values()) waiting.reject(new Error(event.message));
      pending.clear();
      worker = null;
    };
    return made;
  }

  // The worker, with its engine made, before the first design file.
  function prepare() {
    worker = worker || make();
  }

  function request(kind, data = {}, progress = () => {}) {
    prepare();
    const id = ++lastId;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject, progress });
      worker.postMessage({ id, kind, ...data });
    });
  }

  // The engine's answers of openDesignFile, checkDesignFile, designCases and finishSeries or
  // saveSeriesResults (these two with the file's bytes); progress gets {read, size}, then
  // {parsing}, or {done, total} of a run.
  return {
    prepare,
    open: (file, definition, separator, progress) =>
      request("open", { file, definition, separator }, progress),
    check: (first) => request("check", { first }),
    close: () => request("close"),
    run: (progress) => request("run", {}, progress),
    cases: () => request("cases"),
    save: (results) => request("save", { results }),
  };
})();
