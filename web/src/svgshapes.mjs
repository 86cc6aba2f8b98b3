// How many shapes an SVG picture draws, read from its text without making a
// document of it: its polygons, paths and circles, each <use> counted as
// what it refers to (an element of the picture, by its id), what stands in
// a <defs> only where it is used. The page's worker counts the top view so
// (programs_core.mjs), and the page makes a document only of a picture
// within its budget (topview.mjs): a picture of millions of shapes costs the
// main thread nothing.
//
// The count is that of the picture as the browser would draw it: a <use> of
// an element that uses itself, or of a <use> of it, counts nothing; a
// <use> of no element of the picture counts nothing. Time and memory grow
// linearly with the text (and the uses).

// Every tag: its closing slash, its name, its attributes (quoted values may
// hold '>').
const tags = /<(\/?)([A-Za-z][^\s/>]*)((?:[^>"']|"[^"]*"|'[^']*')*)>/g;
const shapes = new Set(['polygon', 'path', 'circle']);

function attribute(attributes, name) {
  const found = new RegExp(`(?:^|\\s)${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`).exec(attributes);
  return found ? found[1] ?? found[2] : undefined;
}

export function svgShapes(text) {
  // What each element with an id draws: { own, uses } (shapes of its own,
  // the ids its <use> elements refer to).
  const byId = new Map();
  const root = { name: '', own: 0, uses: [] };
  const open = [root];
  const close = () => {
    const element = open.pop();
    if (element.id !== undefined && !byId.has(element.id)) {
      byId.set(element.id, element);
    }
    const parent = open[open.length - 1];
    if (element.name !== 'defs') {
      parent.own += element.own;
      for (const id of element.uses) {
        parent.uses.push(id);
      }
    }
  };
  for (const [, closing, name, attributes] of text.matchAll(tags)) {
    if (closing) {
      if (open.length > 1) {
        close();
      }
      continue;
    }
    const element = { name, id: attribute(attributes, 'id'), own: 0, uses: [] };
    if (shapes.has(name)) {
      element.own = 1;
    } else if (name === 'use') {
      const href = attribute(attributes, 'href') ?? '';
      if (href.startsWith('#')) {
        element.uses.push(href.slice(1));
      }
    }
    open.push(element);
    if (attributes.endsWith('/')) {
      close();
    }
  }
  while (open.length > 1) {
    close();
  }
  const counted = new Map();
  const countOf = (id) => {
    if (!counted.has(id)) {
      counted.set(id, 0); // (a use of itself counts nothing)
      const element = byId.get(id);
      let sum = element ? element.own : 0;
      for (const inner of element?.uses ?? []) {
        sum += countOf(inner);
      }
      counted.set(id, sum);
    }
    return counted.get(id);
  };
  let sum = root.own;
  for (const id of root.uses) {
    sum += countOf(id);
  }
  return sum;
}
