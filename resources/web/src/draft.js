import example from "../example.lua";

const kKey = "vorn.draft";

// A reload finds this tab's own text, whatever other tabs hold; a new tab starts from the text edited last.
const kStores = ["sessionStorage", "localStorage"];

/** The performer's text, or the example if they have never typed here. */
export function loadDraft() {
  return kStores.map((name) => useStore(name, (store) => store.getItem(kKey))).find((text) => text !== null) ?? example;
}

/** Tells whether the text was kept. */
export function saveDraft(text) {
  return kStores.map((name) => useStore(name, (store) => store.setItem(kKey, text))).some((result) => result !== null);
}

/** Gives null where the browser forbids storage, or has no room left. */
function useStore(name, action) {
  try {
    return action(window[name]);
  } catch {
    return null;
  }
}
