import { HighlightStyle, StreamLanguage, syntaxHighlighting } from "@codemirror/language";
import { lua } from "@codemirror/legacy-modes/mode/lua";
import { tags } from "@lezer/highlight";

const kVornNames = /^(o|clock|metro|util|musicutil|MusicUtil|sequins|S|lattice|Lattice)(\.|$)/;

/** CodeMirror's Lua mode, taught to tell VORN's own names and Lua's constants from other words. */
const vornLua = StreamLanguage.define({
  ...lua,
  token(stream, state) {
    const style = lua.token(stream, state);
    const text = stream.current();
    if (style === "variable" && kVornNames.test(text)) return "namespace";
    if (style === "keyword" && /^(true|false|nil)$/.test(text)) return "atom";
    return style ?? (/\S/.test(text) ? "punctuation" : null);
  },
});

const style = HighlightStyle.define([
  { tag: tags.comment, class: "lua-comment" },
  { tag: tags.keyword, class: "lua-keyword" },
  { tag: tags.string, class: "lua-string" },
  { tag: [tags.number, tags.atom], class: "lua-constant" },
  { tag: tags.namespace, class: "lua-vorn" },
  { tag: tags.standard(tags.variableName), class: "lua-library" },
  { tag: tags.punctuation, class: "lua-punctuation" },
]);

export const luaHighlighting = [vornLua, syntaxHighlighting(style)];
