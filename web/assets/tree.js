// The tree as a WAI-ARIA tree (keys, type-ahead, branches opened in place through the
// API) and the chosen classes kept for the session. The pages work without it.
"use strict";

(function () {
  const STORE = "veskoweb.chosen";

  function chosen() {
    try { return JSON.parse(sessionStorage.getItem(STORE) || "[]"); } catch (e) { return []; }
  }
  function setChosen(list) { sessionStorage.setItem(STORE, JSON.stringify(list)); showChosen(); }

  function toggleChosen(notation, on) {
    const list = chosen().filter(function (n) { return n !== notation; });
    if (on) list.push(notation);
    setChosen(list);
  }

  // The line comes from the server, which applies the navigator's rules.
  function showChosen() {
    const list = chosen();
    document.querySelectorAll("input.choose").forEach(function (box) {
      box.checked = list.indexOf(box.value) >= 0;
      const item = box.closest("[role=treeitem]");
      if (item) item.setAttribute("aria-selected", box.checked ? "true" : "false");
    });
    const panel = document.getElementById("chosen-panel");
    if (!panel) return;
    panel.hidden = list.length === 0;
    if (list.length === 0) return;
    const query = list.map(function (n) { return "n=" + encodeURIComponent(n); }).join("&");
    fetch("/api/line?" + query, { headers: { Accept: "application/json" } })
      .then(function (r) { return r.json(); })
      .then(function (answer) {
        const ul = document.getElementById("chosen-list");
        ul.replaceChildren();
        answer.chosen.forEach(function (c) {
          const li = document.createElement("li");
          const n = document.createElement("span");
          n.className = "notation";
          n.textContent = c.notation;
          li.append(n, " " + c.heading);
          ul.append(li);
        });
        document.getElementById("chosen-line").textContent = answer.line;
        panel.dataset.ready = "true";
      });
  }

  function items(tree) {
    return Array.from(tree.querySelectorAll("[role=treeitem]")).filter(function (item) {
      for (let p = item.parentElement; p && p !== tree; p = p.parentElement) {
        if (p.getAttribute("role") === "treeitem" && p.getAttribute("aria-expanded") !== "true") return false;
      }
      return true;
    });
  }

  function focusItem(tree, item) {
    tree.querySelectorAll("[role=treeitem]").forEach(function (i) { i.tabIndex = -1; });
    item.tabIndex = 0;
    item.focus();
  }

  function makeItem(c, level, position, size) {
    const li = document.createElement("li");
    li.setAttribute("role", "treeitem");
    li.tabIndex = -1;
    li.dataset.notation = c.notation;
    li.setAttribute("aria-level", level);
    li.setAttribute("aria-setsize", size);
    li.setAttribute("aria-posinset", position);
    li.setAttribute("aria-selected", "false");
    if (c.hasChildren) li.setAttribute("aria-expanded", "false");
    const row = document.createElement("span");
    row.className = "row";
    const toggle = document.createElement(c.hasChildren ? "a" : "span");
    toggle.className = "toggle";
    if (c.hasChildren) {
      toggle.href = "/?open=" + encodeURIComponent(c.notation);
      toggle.tabIndex = -1;
      toggle.setAttribute("aria-hidden", "true");
      toggle.textContent = "+";
    }
    const box = document.createElement("input");
    box.type = "checkbox";
    box.className = "choose";
    box.name = "n";
    box.value = c.notation;
    box.tabIndex = -1;
    box.setAttribute("form", "chosen");
    box.setAttribute("aria-label", c.notation);
    const link = document.createElement("a");
    link.className = "class";
    link.href = "/class/" + encodeURIComponent(c.notation);
    link.tabIndex = -1;
    const n = document.createElement("span");
    n.className = "notation";
    n.textContent = c.notation;
    const h = document.createElement("span");
    h.className = "heading";
    h.textContent = c.heading;
    link.append(n, " ", h);
    row.append(toggle, box, " ", link);
    li.append(row);
    return li;
  }

  function expand(item) {
    if (item.getAttribute("aria-expanded") !== "false") return Promise.resolve();
    let group = item.querySelector(":scope > [role=group]");
    const mark = item.querySelector(":scope > .row > .toggle");
    if (group) {
      item.setAttribute("aria-expanded", "true");
      if (mark) mark.textContent = "−";
      return Promise.resolve();
    }
    const level = Number(item.getAttribute("aria-level")) + 1;
    return fetch("/api/class/" + encodeURIComponent(item.dataset.notation) + "/children", { headers: { Accept: "application/json" } })
      .then(function (r) { return r.json(); })
      .then(function (answer) {
        group = document.createElement("ul");
        group.setAttribute("role", "group");
        answer.children.forEach(function (c, i) { group.append(makeItem(c, level, i + 1, answer.total)); });
        item.append(group);
        item.setAttribute("aria-expanded", "true");
        if (mark) mark.textContent = "−";
        showChosen();
      });
  }

  function collapse(item) {
    if (item.getAttribute("aria-expanded") !== "true") return;
    item.setAttribute("aria-expanded", "false");
    const mark = item.querySelector(":scope > .row > .toggle");
    if (mark) mark.textContent = "+";
  }

  function parentItem(item) {
    const group = item.parentElement;
    return group && group.getAttribute("role") === "group" ? group.parentElement : null;
  }

  function setUpTree(tree) {
    let typed = "";
    let typedAt = 0;
    const first = tree.querySelector("[role=treeitem]");
    const located = tree.dataset.located && tree.querySelector("[data-notation='" + CSS.escape(tree.dataset.located) + "']");
    const start = located || first;
    if (start) start.tabIndex = 0;
    if (located) located.scrollIntoView({ block: "center" });

    tree.addEventListener("click", function (event) {
      const toggle = event.target.closest(".toggle");
      if (!toggle || toggle.tagName !== "A") return;
      event.preventDefault();
      const item = toggle.closest("[role=treeitem]");
      if (item.getAttribute("aria-expanded") === "true") collapse(item); else expand(item);
      focusItem(tree, item);
    });

    tree.addEventListener("keydown", function (event) {
      const item = event.target.closest("[role=treeitem]");
      if (!item || event.target !== item) return;
      const visible = items(tree);
      const at = visible.indexOf(item);
      let handled = true;
      switch (event.key) {
        case "ArrowDown": if (at + 1 < visible.length) focusItem(tree, visible[at + 1]); break;
        case "ArrowUp": if (at > 0) focusItem(tree, visible[at - 1]); break;
        case "Home": focusItem(tree, visible[0]); break;
        case "End": focusItem(tree, visible[visible.length - 1]); break;
        case "ArrowRight":
          if (item.getAttribute("aria-expanded") === "false") expand(item);
          else if (item.getAttribute("aria-expanded") === "true") {
            const child = item.querySelector(":scope > [role=group] > [role=treeitem]");
            if (child) focusItem(tree, child);
          }
          break;
        case "ArrowLeft":
          if (item.getAttribute("aria-expanded") === "true") collapse(item);
          else { const parent = parentItem(item); if (parent) focusItem(tree, parent); }
          break;
        case "Enter": item.querySelector(":scope > .row > a.class").click(); break;
        case " ": {
          const box = item.querySelector(":scope > .row > input.choose");
          box.checked = !box.checked;
          toggleChosen(box.value, box.checked);
          break;
        }
        default:
          handled = false;
          if (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey) {
            // Type-ahead: the next visible item whose notation or heading starts with
            // what was typed lately.
            const now = Date.now();
            typed = now - typedAt > 700 ? event.key : typed + event.key;
            typedAt = now;
            const wanted = typed.toLowerCase();
            for (let k = 1; k <= visible.length; ++k) {
              const next = visible[(at + k) % visible.length];
              const row = next.querySelector(":scope > .row > a.class");
              const notation = next.dataset.notation.toLowerCase();
              const heading = row.querySelector(".heading").textContent.toLowerCase();
              if (notation.startsWith(wanted) || heading.startsWith(wanted)) { focusItem(tree, next); break; }
            }
            handled = true;
          }
      }
      if (handled) event.preventDefault();
    });
  }

  document.addEventListener("change", function (event) {
    if (event.target.matches("input.choose")) toggleChosen(event.target.value, event.target.checked);
  });

  document.addEventListener("DOMContentLoaded", function () {
    document.querySelectorAll("[role=tree]").forEach(setUpTree);
    const copy = document.getElementById("chosen-copy");
    if (copy) copy.addEventListener("click", function () {
      navigator.clipboard.writeText(document.getElementById("chosen-line").textContent);
    });
    const clear = document.getElementById("chosen-clear");
    if (clear) clear.addEventListener("click", function () { setChosen([]); });
    // The form sends the session's choice, not only the boxes of this page.
    const form = document.getElementById("chosen");
    if (form) form.addEventListener("submit", function (event) {
      event.preventDefault();
      const lang = new URLSearchParams(location.search).get("lang");
      const query = chosen().map(function (n) { return "n=" + encodeURIComponent(n); });
      if (lang) query.push("lang=" + encodeURIComponent(lang));
      location.href = "/line?" + query.join("&");
    });
    showChosen();
  });
})();
