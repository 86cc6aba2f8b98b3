// The small pictures of cells seen from above that the cell editor shows in
// its grid and its palette: the module draws them (cellPictures: what a cell
// with an element code and a terrain code places, one layer or both; and
// groundPicture: what stands on no cell, under them all), and
// each is kept once as an SVG symbol in one hidden SVG element of the page,
// which every <use> of it refers to. A picture is read by the browser's XML
// parser and cleaned by DOMPurify to plain SVG before it joins the page, as
// the top view is.
import DOMPurify from 'dompurify';

const svgNamespace = 'http://www.w3.org/2000/svg';

// What a picture is of: { element, terrain, layers }, as the module takes it.
const keyOf = ({ element, terrain, layers }) => `${layers} ${element} ${terrain}`;

export class CellPictures {
  #defs;
  #shown = new Map(); // key -> { id, box } of the symbols made
  #made = 0;
  #generation = 0;

  // `defs` is the <defs> of the hidden SVG element that holds the symbols.
  constructor(defs) {
    this.#defs = defs;
  }

  // Forgets every picture (the element list or model library changed).
  reset() {
    this.#generation++;
    this.#shown.clear();
    this.#defs.replaceChildren();
    this.ground = undefined;
  }

  // The picture of the ground, placed as the picture of the cell at the
  // south-west corner (column 1 of the last row), once made by makeGround.
  ground;

  // Makes the picture of the ground with `draw()` (the module's picture);
  // resolves to the module's messages where it drew none, or ''.
  async makeGround(draw) {
    const generation = this.#generation;
    const run = await draw();
    if (generation !== this.#generation) {
      return '';
    }
    if (run.status !== 0) {
      return new TextDecoder().decode(run.messages);
    }
    this.ground = this.#add('ground', run.picture);
    return '';
  }

  // The symbol of the picture of `cell`, once made: { id, box }, box its view
  // box [x, y, width, height] in scene units around the cell's centre (the
  // cell's square is [-u/2, -u/2, u, u], u the grid's cellUnits); undefined
  // before.
  get(cell) {
    return this.#shown.get(keyOf(cell));
  }

  // Makes the pictures of `cells` that are not made yet, with `draw(cells)`
  // (the module's pictures): those of terrain alone apart from the others,
  // which need the element list, so that a list the module cannot read
  // leaves the terrain to be seen. Resolves to the module's messages where
  // it drew none, or ''.
  async make(cells, draw) {
    const wanted = { terrain: new Map(), others: new Map() };
    for (const cell of cells) {
      const key = keyOf(cell);
      const batch = wanted[cell.layers === 'terrain' ? 'terrain' : 'others'];
      if (!this.#shown.has(key) && !batch.has(key)) {
        batch.set(key, cell);
      }
    }
    let messages = '';
    for (const batch of Object.values(wanted)) {
      if (batch.size === 0) {
        continue;
      }
      const generation = this.#generation;
      const run = await draw([...batch.values()]);
      if (generation !== this.#generation) {
        return ''; // drawn for a list or library no longer in use
      }
      if (run.status !== 0) {
        messages += new TextDecoder().decode(run.messages);
        continue;
      }
      [...batch.keys()].forEach((key, i) => this.#add(key, run.pictures[i]));
    }
    return messages;
  }

  #add(key, bytes) {
    const text = new TextDecoder().decode(bytes);
    const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
    const root = parsed.documentElement;
    const box = (root.getAttribute('viewBox') ?? '').split(' ').map(Number);
    if (root.namespaceURI !== svgNamespace || root.localName !== 'svg' || box.length !== 4 ||
        box.some((v) => !Number.isFinite(v)) ||
        parsed.getElementsByTagName('parsererror').length > 0) {
      return undefined;
    }
    DOMPurify.sanitize(root, { IN_PLACE: true, USE_PROFILES: { svg: true } });
    const symbol = document.createElementNS(svgNamespace, 'symbol');
    const id = `cell-picture-${++this.#made}`;
    symbol.id = id;
    symbol.setAttribute('viewBox', box.join(' '));
    symbol.setAttribute('overflow', 'visible');
    symbol.append(...[...root.childNodes].map((n) => document.importNode(n, true)));
    this.#defs.append(symbol);
    this.#shown.set(key, { id, box });
    return { id, box };
  }
}

// A <use> of the picture `picture` ({ id, box }) with the centre of its cell
// at (x, y) of the SVG it stands in, one scene unit to `scale` units.
export function placePicture(use, picture, x, y, scale = 1) {
  if (picture === undefined) {
    use.removeAttribute('href');
    return;
  }
  const [bx, by, bw, bh] = picture.box;
  use.setAttribute('href', `#${picture.id}`);
  use.setAttribute('x', String(x + bx * scale));
  use.setAttribute('y', String(y + by * scale));
  use.setAttribute('width', String(bw * scale));
  use.setAttribute('height', String(bh * scale));
}
