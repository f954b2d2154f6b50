import { acceptCompletion, closeBrackets, closeBracketsKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { bracketMatching, indentOnInput } from "@codemirror/language";
import { drawSelection, EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers }
  from "@codemirror/view";

import { flashes } from "./flash.js";
import { luaHighlighting } from "./highlighting.js";

/** Keeps the cursor out of the faded edges. */
const kScrollMarginPx = 24;

/** A Lua editor. `keys` maps key names to actions, which take precedence over the usual editing keys. */
export function createEditor({ parent, text, keys, completion, onChange }) {
  const actions = Object.entries(keys).map(([key, action]) => ({ key, run: () => (action(), true) }));
  return new EditorView({
    parent,
    doc: text,
    extensions: [
      keymap.of([...actions, { key: "Tab", run: acceptCompletion }, indentWithTab]),
      keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...historyKeymap]),
      history(),
      lineNumbers(),
      drawSelection(),
      highlightActiveLine(),
      highlightActiveLineGutter(),
      indentOnInput(),
      bracketMatching(),
      closeBrackets(),
      luaHighlighting,
      flashes,
      completion,
      EditorView.lineWrapping,
      EditorView.scrollMargins.of(() => ({ top: kScrollMarginPx, bottom: kScrollMarginPx })),
      EditorView.contentAttributes.of({ "aria-label": "Lua code" }),
      EditorView.editorAttributes.compute(["selection"], ({ selection }) => ({
        class: selection.main.empty ? "" : "selecting",
      })),
      EditorView.updateListener.of((update) => update.docChanged && onChange(update.state.doc.toString())),
    ],
  });
}

/** What a run takes: the selection, or else the cursor's line. */
export function currentSegment({ doc, selection }) {
  const { from, to } = selection.main.empty ? doc.lineAt(selection.main.head) : selection.main;
  return { from, to, code: doc.sliceString(from, to), firstLine: doc.lineAt(from).number };
}
