import { closeCompletion, startCompletion } from "@codemirror/autocomplete";
import { toggleComment } from "@codemirror/commands";

import { completionFrom } from "./completion.js";
import { Connection } from "./connection.js";
import { ConsoleView } from "./console.js";
import { loadDraft, saveDraft } from "./draft.js";
import { createEditor, currentSegment } from "./editor.js";
import { flash } from "./flash.js";
import { StatusView } from "./status.js";

const element = (id) => document.getElementById(id);

const output = new ConsoleView(element("log"));
const status = new StatusView(element("state"), element("mark"));

const connection = new Connection({
  onOpen() {
    output.add("info", `connected to ${location.host}`);
    status.setConnected(true);
  },
  onClose() {
    if (status.isConnected) output.add("info", "connection lost");
    status.setConnected(false);
  },
  onMessage(message) {
    if (message.type === "console") output.add(message.stream === "stdout" ? "stdout" : "info", message.text);
    if (message.type === "error") output.add("error", message.message);
  },
});

const editor = createEditor({
  parent: element("editor"),
  text: loadDraft(),
  keys: { "Mod-Enter": run, "Shift-Enter": run, "Mod-.": reset },
  completion: completionFrom(connection),
  onChange(text) {
    if (!saveDraft(text)) output.add("error", "this browser would not store your text: copy it before you reload");
  },
});

async function run() {
  const { doc } = editor.state;
  const segment = currentSegment(editor.state);
  if (segment.code.trim() === "") return;

  closeCompletion(editor);
  flash(editor, segment, "ran");
  output.follow();
  output.add("input", summarise(segment.code));

  // With blank lines in front of it, the line numbers in Lua's errors are those of the editor.
  const code = "\n".repeat(segment.firstLine - 1) + segment.code;
  const reply = await status.during("running", connection.request("run_segment", { code, filename: "=editor" }));
  if (reply.ok) return;

  output.add("error", reply.message);
  if (editor.state.doc === doc) flash(editor, segment, "failed");
}

async function reset() {
  output.follow();
  const reply = await status.during("resetting", connection.request("reset_vm"));
  if (reply.ok) output.add("info", "Lua was reset: clocks stopped, loops kept");
  else output.add("error", reply.message);
}

function summarise(code) {
  const [first, ...others] = code.trim().split("\n");
  return others.length === 0 ? first : `${first} … (${others.length + 1} lines)`;
}

const kButtons = { run, reset, complete: startCompletion, comment: toggleComment, clear: () => output.clear() };

for (const [id, action] of Object.entries(kButtons)) {
  element(id).addEventListener("click", () => {
    editor.focus();
    action(editor);
  });
}

editor.focus();
