// What the page asks and hands to the user: a message with one OK button, the result file's name
// and format, the column choice of a design file (each a promise of the answer), a download, and
// a write over a file the user chose.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.dialogs = (() => {
  const byId = (id) => document.getElementById(id);

  // Resolves when the dialog closes, with its return value ("" for Esc).
  function answerOf(dialog) {
    return new Promise((resolve) => {
      dialog.returnValue = "";
      dialog.addEventListener("close", () => resolve(dialog.returnValue), { once: true });
      dialog.showModal();
    });
  }

  async function message(title, text) {
    byId("message-title").textContent = title;
    byId("message-text").textContent = text;
    await answerOf(byId("message"));
  }

  // The name and extension of a new result file, or null when cancelled.
  async function resultFileName() {
    const answered = answerOf(byId("file-dialog"));
    byId("file-name").select();  // a typed name replaces the suggested one
    const answer = await answered;
    const name = byId("file-name").value.trim().replace(/[\\/:*?"<>|]/g, "_");
    if (answer !== "ok" || name === "") return null;
    const extension = byId("file-format").value;
    return name.toLowerCase().endsWith(extension) ? name : name + extension;
  }

  // The position of the first of `count` consecutive selected entries, or null.
  function firstFullRun(options, count) {
    for (let i = 0; i + count <= options.length; ++i) {
      let j = 0;
      while (j < count && options[i + j].selected) ++j;
      if (j === count) return i;
    }
    return null;
  }

  // The 0-based first factor column chosen among the names, or null when cancelled; `mismatch`
  // is the refusal of a choice of too few or too many columns.
  async function factorColumns(names, factorCount, mismatch) {
    const list = byId("List1");
    list.replaceChildren(...names.map((name, k) => new Option(`${k + 1} - ${name.trim()}`)));
    for (;;) {
      if ((await answerOf(byId("Form2"))) !== "ok") return null;
      const chosen = [...list.options].filter((o) => o.selected).length;
      if (chosen !== factorCount) {
        await message(meresszim.texts.selectionErrorTitle, mismatch);
        continue;
      }
      const first = firstFullRun(list.options, factorCount);
      if (first !== null) return first;
      await message(meresszim.texts.selectionErrorTitle, meresszim.texts.columnsNotConsecutive);
    }
  }

  // Offers the bytes as a file of that name.
  function download(name, data) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([data]));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // Writes the bytes over a file the user chose (File System Access); the browser replaces the
  // file only once the whole of it is written.
  async function writeTo(handle, data) {
    const writable = await handle.createWritable();
    await writable.write(data);
    await writable.close();
  }

  return { message, resultFileName, factorColumns, download, writeTo };
})();
