// The instructor's page (/tanar?code=CODE): the class report as `class report` computes it,
// refreshed while the class works, the log and the report as files, and the switch that shows
// the students their answers. The code leaves the address bar at load and goes out only as the
// Authorization header.
"use strict";

(() => {
  const byId = (id) => document.getElementById(id);
  const REFRESH_MS = 3000;
  const KEPT = "meresszim.instructorCode";
  const code = meresszim.codeFromAddress(KEPT);

  function say(text) { byId("instructor-status").textContent = text; }

  async function call(path, options = {}) {
    const response = await fetch(path, {
      cache: "no-store", ...options, headers: { Authorization: `Bearer ${code}`, ...options.headers },
    });
    if (!response.ok) {
      let message = response.statusText;
      try { message = (await response.json()).error || message; } catch { /* not JSON */ }
      throw new Error(message);
    }
    return response;
  }

  function cells(row, values, tag) {
    row.replaceChildren(...values.map((value) => {
      const cell = document.createElement(tag);
      cell.textContent = value;
      return cell;
    }));
  }

  function render(report) {
    cells(byId("report").tHead.rows[0], report.columns, "th");
    const body = byId("report").tBodies[0];
    body.replaceChildren(...report.rows.map((values) => {
      const row = document.createElement("tr");
      cells(row, values, "td");
      return row;
    }));
    byId("reveal").setAttribute("aria-checked", String(report.revealed));
    byId("reveal").disabled = report.revealed;
  }

  async function refresh() {
    try {
      render(await (await call("/api/report")).json());
      say(`Frissítve: ${new Date().toLocaleTimeString("hu-HU")}`);
    } catch (error) {
      say(`Az osztály adatai nem érhetők el: ${error.message}`);
    }
  }

  function downloading(path, name, accept) {
    return async () => {
      try {
        const response = await call(path, { headers: accept ? { Accept: accept } : {} });
        meresszim.dialogs.download(name, new Uint8Array(await response.arrayBuffer()));
      } catch (error) {
        say(`A letöltés NEM sikerült: ${error.message}`);
      }
    };
  }

  async function reveal() {
    try {
      await call("/api/reveal", { method: "POST" });
      await refresh();
    } catch (error) {
      say(`A megoldás megmutatása NEM sikerült: ${error.message}`);
    }
  }

  if (code === null) {
    say("A lapot az oktató kódjával kell megnyitni: /tanar?code=KÓD");
    document.body.dataset.ready = "";
    return;
  }
  byId("download-log").addEventListener("click", downloading("/api/log", "naplo.csv", "text/csv"));
  byId("download-xlsx").addEventListener("click", downloading("/api/report.xlsx", "jelentes.xlsx"));
  byId("download-csv").addEventListener("click", downloading("/api/report.csv", "jelentes.csv"));
  byId("reveal").addEventListener("click", reveal);
  refresh().then(() => { document.body.dataset.ready = ""; });
  setInterval(refresh, REFRESH_MS);
})();
