// The factor grid: one row per factor, the value column an input named after its factor. A value
// is taken on Enter or when the input is left, checked by the engine against the factor's range;
// a refused value gives way to the one last taken, so the box always shows the value that
// "Számol" measures. Esc brings back the value last taken.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.grid = (() => {
  let session = null;
  let onCommit = () => {};
  const taken = [];  // the text of the value last taken, per factor

  // Every commit enables "Számol", as the window's Enter does, whether the value changed, was
  // taken or was refused.
  async function take(input, i) {
    onCommit();
    if (input.value === taken[i]) return;
    const answer = session.setValue(i, input.value);
    if (!answer.ok) {
      input.value = taken[i];
      await meresszim.dialogs.message(answer.title, answer.text);
      input.focus();
      input.select();
      return;
    }
    input.value = taken[i] = answer.text;
  }

  function row(factor, i) {
    const tr = document.createElement("tr");
    const name = document.createElement("th");
    name.scope = "row";
    name.textContent = factor.name;
    const min = document.createElement("td");
    min.textContent = factor.min;
    const max = document.createElement("td");
    max.textContent = factor.max;
    const cell = document.createElement("td");
    const input = document.createElement("input");
    input.setAttribute("aria-label", factor.name);
    input.inputMode = "decimal";
    input.autocomplete = "off";
    input.spellcheck = false;
    input.value = taken[i] = factor.value;
    input.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        take(input, i);
      } else if (event.key === "Escape") {
        input.value = taken[i];
      } else if (event.key === "F2") {
        input.select();
      }
    });
    input.addEventListener("change", () => take(input, i));
    cell.append(input);
    tr.append(name, min, max, cell);
    return tr;
  }

  // Shows the session's factors; `committed` runs at each commit of a value.
  function show(engineSession, committed) {
    session = engineSession;
    onCommit = committed;
    taken.length = 0;
    const body = document.querySelector("#MSFlexGrid1 tbody");
    body.replaceChildren(...session.factors().map(row));
  }

  function focusFirst() {
    const first = document.querySelector("#MSFlexGrid1 tbody input");
    if (first) first.focus();
  }

  return { show, focusFirst };
})();
