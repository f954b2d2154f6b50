import { autocompletion } from "@codemirror/autocomplete";
import { syntaxTree } from "@codemirror/language";

const kMaxItems = 64;
const kTypingPauseMs = 30;
const kKeyword = new RegExp(
  "^(and|break|do|else|elseif|end|false|for|function|goto|if|in|local|nil|not|or|repeat|return|then|true|until|while)$",
);

const utf8 = new TextEncoder();

/** Offers the names that exist in the running Lua state, as the server finds them. */
export function completionFrom(connection) {
  return autocompletion({
    override: [(context) => complete(connection, context)],
    activateOnTypingDelay: kTypingPauseMs,
    interactionDelay: 0,
  });
}

async function complete(connection, context) {
  if (!context.explicit && !isTypingAName(context)) return null;

  const { doc } = context.state;
  const line = doc.lineAt(context.pos);
  const byteColumn = utf8.encode(doc.sliceString(line.from, context.pos)).length + 1;
  const { items = [] } = await connection.request("completion_request", {
    code: doc.toString(),
    cursor: { line: line.number, column: byteColumn },
    maxItems: kMaxItems,
  });

  const word = context.matchBefore(/\w*/);
  if (items.every(({ label }) => label === word.text)) return null;
  return {
    from: word.from,
    options: items.map(({ label, kind, detail, insertText }) => ({ label, detail, type: kind, apply: insertText })),
  };
}

// After a keyword Enter must start a new line, and not turn "do" into "dofile".
function isTypingAName(context) {
  const token = context.matchBefore(/[\w.:]+/)?.text ?? "";
  const nodeName = syntaxTree(context.state).resolveInner(context.pos, -1).name;
  return /^[A-Za-z_]/.test(token) && !kKeyword.test(token) && !/comment|string/.test(nodeName);
}
