// The codes to paint with, in two lists: the element codes that the element
// list defines and the terrain codes, as the module gives them (cellCodes),
// each a button with the picture of what it places on a cell of its own, its
// code and the names of its models. Code 0 stands first in a list that does
// not hold it, as "nothing": painting it empties a cell's layer. One code of
// one list is chosen: the brush.
//
//   onChoose({ layer, code })   a code has been chosen
import { placePicture } from './cellpictures.mjs';

const svgNamespace = 'http://www.w3.org/2000/svg';

// The names of what a code places ("straight + portal-posts"), or "nothing".
export function namesOf(objects) {
  return objects.length === 0 ? 'nothing' : objects.map((o) => o.name).join(' + ');
}

export class Palette {
  #lists;
  #codes = { element: [], terrain: [] };
  #brush;
  #onChoose;

  // `lists` holds the element of each layer's buttons: { element, terrain }.
  constructor(lists, { onChoose }) {
    this.#lists = lists;
    this.#onChoose = onChoose;
    for (const [layer, list] of Object.entries(lists)) {
      list.addEventListener('click', (e) => {
        const button = e.target.closest('button[data-code]');
        if (button) {
          this.choose({ layer, code: Number(button.dataset.code) });
        }
      });
    }
  }

  // The code chosen, { layer, code }, or undefined.
  get brush() {
    return this.#brush;
  }

  // The codes of `layer` the palette offers, { code, objects } each.
  codes(layer) {
    return this.#codes[layer];
  }

  // Shows `codes` ({ code, objects } each, in ascending order) of `layer`,
  // each with the picture `pictureOf(code)`; the brush stays chosen when its
  // code is still offered.
  show(layer, codes, pictureOf) {
    this.#codes[layer] = codes[0]?.code === 0 ? codes : [{ code: 0, objects: [] }, ...codes];
    this.#lists[layer].replaceChildren(...this.#codes[layer].map(({ code, objects }) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.code = String(code);
      button.title = `${layer === 'element' ? 'Element' : 'Terrain'} code ${code}: ` +
        namesOf(objects);
      const picture = pictureOf(code);
      const svg = document.createElementNS(svgNamespace, 'svg');
      svg.setAttribute('class', 'picture');
      svg.setAttribute('aria-hidden', 'true');
      svg.setAttribute('viewBox', (picture?.box ?? [-16, -16, 32, 32]).join(' '));
      const use = document.createElementNS(svgNamespace, 'use');
      placePicture(use, picture, 0, 0);
      svg.append(use);
      const number = document.createElement('b');
      number.textContent = String(code);
      const names = document.createElement('span');
      names.textContent = namesOf(objects);
      button.append(svg, number, names);
      return button;
    }));
    const brush = this.#brush;
    if (brush?.layer === layer && !this.#codes[layer].some((c) => c.code === brush.code)) {
      this.#brush = undefined;
    }
    this.#mark();
  }

  // Offers nothing on `layer`.
  clear(layer) {
    this.#codes[layer] = [];
    this.#lists[layer].replaceChildren();
    if (this.#brush?.layer === layer) {
      this.#brush = undefined;
    }
  }

  choose(brush) {
    if (!this.#codes[brush.layer].some((c) => c.code === brush.code)) {
      return;
    }
    this.#brush = brush;
    this.#mark();
    this.#onChoose(brush);
  }

  #mark() {
    for (const [layer, list] of Object.entries(this.#lists)) {
      for (const button of list.children) {
        const chosen = this.#brush?.layer === layer &&
          this.#brush.code === Number(button.dataset.code);
        button.setAttribute('aria-pressed', String(chosen));
      }
    }
  }
}
