// The codes to paint with, in two lists: the element codes that the element
// list defines and the terrain codes that place something, as the module
// gives them (cellCodes), each a button with the picture of what it places
// on a cell of its own, its code and the names of its models, and
// data-element or data-terrain holding its code. Code 0 stands first in each
// list, the eraser: painting it empties a cell's layer. A search field keeps
// the buttons whose code begins with, or whose names hold, every word typed.
//
// One code of each list is chosen (aria-pressed), and one of the two lists
// is painted with: the one whose code was chosen last. The brush is that
// code: { layer, code }.
//
//   onChoose()   the brush or the other list's code has changed
import { placePicture } from './cellpictures.mjs';

const svgNamespace = 'http://www.w3.org/2000/svg';
const layers = ['element', 'terrain'];

// The names of what a code places ("straight + portal-posts"), or "nothing".
export function namesOf(objects) {
  return objects.length === 0 ? 'nothing' : objects.map((o) => o.name).join(' + ');
}

// What a code is called: the name of its piece where it has one ("curve
// joining the south and east sides"), else the names of what it places.
export function nameOf({ objects, piece }) {
  return piece === undefined ? namesOf(objects) : piece.name;
}

export class Palette {
  #lists;
  #search;
  #none;
  #codes = { element: [], terrain: [] };
  #chosen = { element: undefined, terrain: undefined };
  #layer = 'element';
  #onChoose;

  // `lists` holds the element of each layer's buttons ({ element, terrain }),
  // `search` the search field, `none` what says that nothing matches.
  constructor({ lists, search, none }, { onChoose }) {
    this.#lists = lists;
    this.#search = search;
    this.#none = none;
    this.#onChoose = onChoose;
    for (const [layer, list] of Object.entries(lists)) {
      list.addEventListener('click', (e) => {
        const button = e.target.closest(`button[data-${layer}]`);
        if (button) {
          this.choose(layer, Number(button.dataset[layer]));
        }
      });
    }
    search.addEventListener('input', () => this.#filter());
  }

  // The code painted with, { layer, code }, or undefined.
  get brush() {
    const code = this.#chosen[this.#layer];
    return code === undefined ? undefined : { layer: this.#layer, code };
  }

  // The code chosen in the list of `layer`, or undefined.
  chosen(layer) {
    return this.#chosen[layer];
  }

  // The codes of `layer` the palette offers, { code, objects } each.
  codes(layer) {
    return this.#codes[layer];
  }

  // Shows `codes` ({ code, objects } each, in ascending order) of `layer`,
  // each with the picture `pictureOf(code)` (a picture of CellPictures, or
  // undefined: the cell's square `cellBox`, [x, y, width, height], stays
  // empty); a code chosen stays chosen when it is still offered.
  show(layer, codes, pictureOf, cellBox) {
    this.#codes[layer] = codes[0]?.code === 0 ? codes : [{ code: 0, objects: [] }, ...codes];
    const kind = layer === 'element' ? 'Element' : 'Terrain';
    this.#lists[layer].replaceChildren(...this.#codes[layer].map(({ code, objects, piece }) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset[layer] = String(code);
      const names = namesOf(objects);
      const name = nameOf({ objects, piece });
      button.dataset.search = (`${name} ${piece === undefined ? '' : names} ` +
        `${code === 0 ? 'eraser erase' : ''}`).toLowerCase();
      button.title = `${kind} code ${code}: ${code === 0 ? 'nothing (the eraser)'
        : piece === undefined ? names : `${name} (${names})`}`;
      const picture = pictureOf(code);
      const svg = document.createElementNS(svgNamespace, 'svg');
      svg.setAttribute('class', 'picture');
      svg.setAttribute('aria-hidden', 'true');
      svg.setAttribute('viewBox', (picture?.box ?? cellBox).join(' '));
      const use = document.createElementNS(svgNamespace, 'use');
      placePicture(use, picture, 0, 0);
      svg.append(use);
      const number = document.createElement('b');
      number.textContent = String(code);
      const label = document.createElement('span');
      // On the button, short: a piece's family ("curve"), the full name in
      // its title and its name for screen readers (which holds the family:
      // our names start with it).
      label.textContent = code === 0 ? 'erase'
        : piece === undefined ? names : piece.family.replaceAll('-', ' ');
      button.append(svg, number, ' ', label);
      // Named with its layer: the two erasers, and the codes of both lists,
      // are told apart.
      button.setAttribute('aria-label', `${code} ${code === 0 ? 'erase' : name}, ${layer}`);
      return button;
    }));
    if (!this.#codes[layer].some((c) => c.code === this.#chosen[layer])) {
      this.#chosen[layer] = undefined;
    }
    this.#mark();
    this.#filter();
  }

  // Offers nothing on `layer`.
  clear(layer) {
    this.#codes[layer] = [];
    this.#lists[layer].replaceChildren();
    this.#chosen[layer] = undefined;
    this.#filter();
  }

  // Chooses `code` of `layer` and paints with that list.
  choose(layer, code) {
    if (this.#take(layer, code)) {
      this.#layer = layer;
      this.#mark();
      this.#onChoose();
    }
  }

  // Chooses the codes `codes` ({ element, terrain }) in both lists, where
  // they are offered, and paints on with the same list (a cell picked).
  // Returns the layers whose code is not offered.
  pick(codes) {
    const missing = layers.filter((layer) => !this.#take(layer, codes[layer]));
    this.#mark();
    this.#onChoose();
    return missing;
  }

  #take(layer, code) {
    if (!this.#codes[layer].some((c) => c.code === code)) {
      return false;
    }
    this.#chosen[layer] = code;
    return true;
  }

  #mark() {
    for (const layer of layers) {
      this.#lists[layer].classList.toggle('painting', layer === this.#layer);
      for (const button of this.#lists[layer].children) {
        const chosen = this.#chosen[layer] === Number(button.dataset[layer]);
        button.setAttribute('aria-pressed', String(chosen));
      }
    }
    this.#filter();
  }

  // Hides the buttons the search leaves out, but for the codes chosen (a
  // code picked from a cell shows, whatever the search).
  #filter() {
    const words = this.#search.value.toLowerCase().split(/\s+/).filter((w) => w !== '');
    let shown = 0;
    for (const layer of layers) {
      for (const button of this.#lists[layer].children) {
        const code = button.dataset[layer];
        const match = words.every((w) => code.startsWith(w) || button.dataset.search.includes(w));
        button.hidden = !match && this.#chosen[layer] !== Number(code);
        shown += match;
      }
    }
    this.#none.hidden = shown > 0 || words.length === 0;
  }
}
