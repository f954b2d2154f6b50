import { StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView } from "@codemirror/view";

/** As long as the "flash" animation of the style sheet. */
const kFlashMs = 700;

const addFlash = StateEffect.define();
const removeFlash = StateEffect.define();

let flashCount = 0;

/** The stretches of text that are lit, which move with the edits around them. */
export const flashes = StateField.define({
  create: () => Decoration.none,
  update(lit, transaction) {
    lit = lit.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(addFlash)) lit = Decoration.set(effect.value);
      if (effect.is(removeFlash)) lit = lit.update({ filter: (_from, _to, mark) => mark !== effect.value });
    }
    return lit;
  },
  provide: (field) => EditorView.decorations.from(field),
});

/** Lights a stretch of text for a moment, in the colour of "ran" or of "failed". */
export function flash(view, { from, to }, outcome) {
  // A mark that differs from the last one gets a new element, and so starts its animation afresh.
  const mark = Decoration.mark({ class: `flash ${outcome}`, attributes: { "data-flash": String(++flashCount) } });
  view.dispatch({ effects: addFlash.of(mark.range(from, to)) });
  setTimeout(() => view.dispatch({ effects: removeFlash.of(mark) }), kFlashMs);
}
