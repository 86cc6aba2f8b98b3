// The view from above: the SVG of scene2svg, put into the page as SVG
// elements. It is read by the browser's XML parser (a document of its own,
// in which nothing runs) and cleaned by DOMPurify to the elements and
// attributes of plain SVG pictures (no script, no event handler, no link,
// nothing that loads anything; <use> only of the picture's own elements)
// before it joins the page. Every text of it,
// the model names in the legend among them, stays text: the XML parser has
// already turned the SVG's escapes into characters, and nothing of it is
// ever parsed again as markup. A click shows the picture at full size or
// fitted to the panel.
//
// Reading a picture of ten thousand shapes takes the browser tens of
// milliseconds, and so do cleaning and placing it: a picture is read when it
// is given (in a task of its own), and cleaned and placed when the view is
// on the screen, in the frame that first shows it; a view never looked at
// costs no more. Until then the view holds no picture, never the one before.
import DOMPurify from 'dompurify';
import { nextTask } from './tasks.mjs';

const svgNamespace = 'http://www.w3.org/2000/svg';

// The most shapes the view draws: the polygons of the picture, each model's
// counted once for every <use> of it (svgshapes.mjs, counted in the page's
// worker). A browser takes a second and more to
// lay out a few hundred thousand (every <use> is a copy of what it shows);
// a picture with more is not shown, and can be downloaded. The full-grid
// sample draws some ten thousand.
export const shapeBudget = 100_000;

export class TopView {
  #container;
  #full;
  #svg; // the bytes of the picture shown
  #showing; // the latest show() or clear()
  #unplaced; // the picture read, not yet cleaned and placed (its <svg>)

  // `full`: the button that shows the picture at full size or fitted.
  constructor(container, full) {
    this.#container = container;
    this.#full = full;
    // The view comes on the screen (its tab chosen, the page's layout
    // changed): the picture is placed before the browser draws it.
    new ResizeObserver(() => this.placeIfShown()).observe(container);
    container.addEventListener('click', (e) => {
      if (e.target.closest('svg')) {
        this.#setFull(!container.classList.contains('full'));
      }
    });
    full.addEventListener('click', () => this.#setFull(!container.classList.contains('full')));
  }

  #setFull(full) {
    this.#container.classList.toggle('full', full);
    this.#full.setAttribute('aria-pressed', String(full));
  }

  // The picture shown, `width` pixels wide and as high as it takes, as a PNG
  // file (a Blob): the SVG drawn by the browser as an image (in which
  // nothing runs and nothing is loaded); undefined without a picture.
  async picture(width) {
    if (this.#svg === undefined) {
      return undefined;
    }
    const address = URL.createObjectURL(new Blob([this.#svg], { type: 'image/svg+xml' }));
    try {
      const image = new Image();
      image.src = address;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = Math.max(1, Math.round(width * image.naturalHeight /
                                             Math.max(1, image.naturalWidth)));
      canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
      return await new Promise((resolve) => {
        canvas.toBlob(resolve, 'image/png');
      });
    } finally {
      URL.revokeObjectURL(address);
    }
  }

  // Shows the SVG bytes `svg`, which draw `shapes` shapes (svgshapes.mjs);
  // resolves to false when they are more than the budget, which is said
  // before anything of the picture is read, or not an SVG document, or when
  // another picture (or none) was asked for meanwhile.
  async show(svg, shapes) {
    const showing = {};
    this.#showing = showing;
    this.#svg = undefined;
    this.#unplaced = undefined;
    this.#container.replaceChildren();
    if (!(shapes <= shapeBudget)) {
      this.clear(`The picture from above has ${shapes} shapes to draw, more than the ` +
                 `${shapeBudget} this page draws: download the .svg to see it.`);
      return false;
    }
    const text = new TextDecoder().decode(svg);
    const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
    const root = parsed.documentElement;
    if (root.namespaceURI !== svgNamespace || root.localName !== 'svg' ||
        parsed.getElementsByTagName('parsererror').length > 0) {
      this.clear('The top view could not be read.');
      return false;
    }
    this.#unplaced = root;
    this.#full.disabled = false;
    this.#svg = svg;
    if (this.#onScreen()) {
      await nextTask();
      if (this.#showing === showing) {
        this.placeIfShown();
      }
    }
    return true;
  }

  // Places the picture read, if the view is on the screen and has not placed
  // it yet (the page calls it as it shows the view's tab).
  placeIfShown() {
    if (this.#unplaced !== undefined && this.#onScreen()) {
      this.#place();
    }
  }

  #onScreen() {
    return this.#container.getClientRects().length > 0;
  }

  // The picture read, cleaned and put into the page.
  #place() {
    const root = this.#unplaced;
    this.#unplaced = undefined;
    // The picture draws each model once in its <defs> and places it with
    // <use>: kept, but only where it refers to an element of the picture
    // itself.
    DOMPurify.sanitize(root, { IN_PLACE: true, USE_PROFILES: { svg: true }, ADD_TAGS: ['use'] });
    for (const use of root.querySelectorAll('use')) {
      const target = use.getAttribute('href') ?? use.getAttribute('xlink:href') ?? '';
      if (!target.startsWith('#')) {
        use.remove();
      }
    }
    this.#container.replaceChildren(document.adoptNode(root));
  }

  clear(why = '') {
    this.#showing = undefined;
    this.#unplaced = undefined;
    const note = document.createElement('p');
    note.className = 'empty';
    note.textContent = why;
    this.#container.replaceChildren(...(why ? [note] : []));
    this.#full.disabled = true;
    this.#svg = undefined;
  }
}
