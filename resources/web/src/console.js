// A script can print far faster than a page can lay out text. What is shown is therefore bounded in every
// direction: in lines kept, in the length of a line, and in how often the page is redrawn.
const kMaxLines = 500;
const kMaxLineLength = 4000;
const kMaxCharactersKept = 100_000;
const kMinRestMs = 30;
const kRestPerNewRowMs = 0.5;

const kFollowSlackPx = 24;

/** The newest lines of output. Text is only ever shown as text. */
export class ConsoleView {
  #element;
  #lines = [];
  #charactersKept = 0;
  #redrawIsDue = false;
  #nextRedrawMs = 0;

  constructor(element) {
    this.#element = element;
  }

  /** The kind is "input", "stdout", "info" or "error". Output that repeats the line before is counted on that line. */
  add(kind, fullText) {
    const text = fullText.length > kMaxLineLength ? `${fullText.slice(0, kMaxLineLength)}…` : fullText;
    const last = this.#lines.at(-1);
    if (last?.kind === kind && last.text === text) {
      ++last.count;
    } else {
      this.#lines.push({ kind, text, count: 1 });
      this.#charactersKept += text.length;
      while (this.#lines.length > kMaxLines || this.#charactersKept > kMaxCharactersKept) this.#dropOldest();
    }
    this.#requestRedraw();
  }

  clear() {
    while (this.#lines.length > 0) this.#dropOldest();
    this.#requestRedraw();
  }

  /** Returns to the newest line, which the view then follows until the reader scrolls away. */
  follow() {
    this.#element.scrollTop = this.#element.scrollHeight;
  }

  #dropOldest() {
    this.#charactersKept -= this.#lines.shift().text.length;
  }

  #requestRedraw() {
    if (this.#redrawIsDue) return;
    this.#redrawIsDue = true;
    setTimeout(() => requestAnimationFrame(() => this.#redraw()), this.#nextRedrawMs - performance.now());
  }

  #redraw() {
    const log = this.#element;
    const isFollowing = log.scrollHeight - log.scrollTop - log.clientHeight < kFollowSlackPx;

    // Rows that stay are left alone, and so is any text selected in them.
    while (log.firstChild && log.firstChild !== this.#lines[0]?.row) log.firstChild.remove();
    const newRows = this.#lines.length - log.childElementCount;
    for (const line of this.#lines) {
      line.row ??= log.appendChild(makeRow(line));
      if (line.count > 1) line.row.dataset.count = line.count;
    }

    if (isFollowing) this.follow();
    this.#redrawIsDue = false;
    this.#nextRedrawMs = performance.now() + kMinRestMs + newRows * kRestPerNewRowMs;
  }
}

function makeRow({ kind, text }) {
  return Object.assign(document.createElement("div"), { className: `line ${kind}`, textContent: text });
}
