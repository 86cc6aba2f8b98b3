// The cell editor, beside the 3-D view: the current track's cells as a map
// (cellgrid.mjs) to paint with a code chosen from the palette (palette.mjs).
// Everything it knows of a track comes from the module, through the page's
// Programs (programs.mjs): the codes of the cells, the codes the element list
// defines with the names of their models, the pictures of cells, what a cell
// holds. It never changes a track itself: a stroke's changes go to the page
// (onStroke), which has the module make the track and converts it; Undo hands
// back the track as it was before the last change (onUndo).
//
// While a stroke goes on, the cells it paints show the pictures of their new
// codes at once; after every run of the page the grid is drawn again from the
// codes the module reads in the track (show), so that it shows the track as
// it is, also after a change the module refused.
//
// The end of a stroke is the performance mark "trk2scene:stroke".
import { CellGrid, gridSize } from './cellgrid.mjs';
import { CellPictures } from './cellpictures.mjs';
import { namesOf, Palette } from './palette.mjs';

const decoder = new TextDecoder();
// The most changes Undo goes back, per track.
export const undoSteps = 100;

const terrainPicture = (terrain) => ({ element: 0, terrain, layers: 'terrain' });
const elementPicture = (element, terrain) => ({ element, terrain, layers: 'element' });

export class CellEditor {
  #e;
  #programs;
  #data;
  #onStroke;
  #onUndo;
  #grid;
  #palette;
  #pictures;
  #track;            // the track shown, and its names
  #names;
  #codes;            // { element, terrain } of the cells as shown (900 codes each)
  #drawn = [];       // per cell, the pictures' keys drawn
  #dataShown;        // the element list and library of the palette and pictures
  #messages = { cells: '', codes: '', pictures: '' };
  #stroke = new Map(); // cell index -> change
  #history = new WeakMap(); // track -> its bytes before each change, the last last
  #hoverRequest = 0;

  // `elements`: { toggle, editor, grid, pictures (the <defs> of the symbols),
  // elementCodes, terrainCodes, brush, info, messages, undo }. `programs()`
  // resolves to the page's Programs, `data()` gives the element list and
  // model library in use ({ zuxlist, mdls4zu }).
  constructor(elements, { programs, data, onStroke, onUndo }) {
    this.#e = elements;
    this.#programs = programs;
    this.#data = data;
    this.#onStroke = onStroke;
    this.#onUndo = onUndo;
    this.#pictures = new CellPictures(elements.pictures);
    this.#grid = new CellGrid(elements.grid, {
      onHover: (column, row) => this.#hover(column, row),
      onPaint: (column, row) => this.#paint(column, row),
      onStroke: () => this.#strokeEnded(),
    });
    this.#palette = new Palette({ element: elements.elementCodes, terrain: elements.terrainCodes },
                                { onChoose: () => this.#brushChosen() });
    elements.toggle.addEventListener('click', () => {
      const open = elements.toggle.getAttribute('aria-pressed') !== 'true';
      elements.toggle.setAttribute('aria-pressed', String(open));
      elements.editor.hidden = !open;
    });
    elements.undo.addEventListener('click', () => this.#undo());
    this.#brushChosen();
  }

  // The page's run of `track` (named `names`) has ended: the grid shows its
  // cells as the module reads them.
  async show(track, names) {
    this.#track = track;
    this.#names = names;
    this.#e.toggle.disabled = false;
    const programs = await this.#programs();
    const data = this.#data();
    if (this.#dataShown === undefined || data.zuxlist !== this.#dataShown.zuxlist ||
        data.mdls4zu !== this.#dataShown.mdls4zu) {
      this.#dataShown = data;
      this.#pictures.reset();
      this.#drawn = [];
      await this.#showPalette(programs, data);
    }
    const cells = await programs.cells(track.bytes, names);
    if (track !== this.#track) {
      return; // another track has been shown meanwhile
    }
    this.#messages.cells = decoder.decode(cells.messages);
    this.#codes = cells.status === 0 ? { element: cells.element, terrain: cells.terrain }
                                     : undefined;
    await this.#draw([...Array(gridSize * gridSize).keys()]);
    this.#e.undo.disabled = (this.#history.get(track)?.length ?? 0) === 0;
    this.#brushChosen();
    this.#showMessages();
    if (this.#grid.hovered) {
      this.#hover(...this.#grid.hovered);
    }
  }

  // Keeps `bytes`, the track's bytes before a change, for Undo.
  remember(track, bytes) {
    const steps = this.#history.get(track) ?? [];
    steps.push(bytes);
    steps.splice(0, Math.max(0, steps.length - undoSteps));
    this.#history.set(track, steps);
  }

  // The palette of the element list and library `data`: their codes and the
  // pictures of what each places on a cell of its own.
  async #showPalette(programs, data) {
    const messages = [];
    const lists = {};
    for (const layer of ['element', 'terrain']) {
      const run = await programs.codes(layer, data);
      if (run.status === 0) {
        lists[layer] = run.codes;
      } else {
        messages.push(decoder.decode(run.messages));
        this.#palette.clear(layer);
      }
    }
    const pictureOf = { element: (code) => elementPicture(code, 0), terrain: terrainPicture };
    const wanted = Object.entries(lists).flatMap(([layer, codes]) =>
      [0, ...codes.map((c) => c.code)].map(pictureOf[layer]));
    messages.push(await this.#pictures.make(wanted, (cells) => programs.pictures(cells, data)));
    messages.push(await this.#pictures.makeGround(() => programs.ground(data)));
    this.#grid.showGround(this.#pictures.ground);
    for (const [layer, codes] of Object.entries(lists)) {
      this.#palette.show(layer, codes, (code) => this.#pictures.get(pictureOf[layer](code)));
    }
    this.#messages.codes = messages.join('');
  }

  // Draws the cells at `indices` (row by row from the north-west corner) as
  // #codes has them, making the pictures not made yet.
  async #draw(indices) {
    const codes = this.#codes;
    const wanted = indices.map((i) => (codes ? [terrainPicture(codes.terrain[i]),
      elementPicture(codes.element[i], codes.terrain[i])] : [])).flat();
    const programs = await this.#programs();
    this.#messages.pictures =
      await this.#pictures.make(wanted, (cells) => programs.pictures(cells, this.#dataShown));
    if (codes !== this.#codes) {
      return; // drawn again meanwhile
    }
    for (const i of indices) {
      const pictures = codes ? {
        terrain: this.#pictures.get(terrainPicture(codes.terrain[i])),
        element: this.#pictures.get(elementPicture(codes.element[i], codes.terrain[i])),
      } : {};
      const key = `${pictures.terrain?.id} ${pictures.element?.id}`;
      if (this.#drawn[i] !== key) {
        this.#drawn[i] = key;
        this.#grid.show(i % gridSize + 1, Math.floor(i / gridSize) + 1, pictures);
      }
    }
  }

  // A stroke reaches cell (column, row): it shows the brush's code at once,
  // and the change is kept for the end of the stroke.
  #paint(column, row) {
    const brush = this.#palette.brush;
    if (!brush || !this.#codes) {
      return;
    }
    const i = (row - 1) * gridSize + (column - 1);
    if (this.#codes[brush.layer][i] !== brush.code) {
      this.#codes[brush.layer][i] = brush.code;
      this.#stroke.set(i, { column, row, layer: brush.layer, code: brush.code });
      this.#draw([i]);
    }
  }

  #strokeEnded() {
    const changes = [...this.#stroke.values()];
    this.#stroke.clear();
    if (changes.length > 0 && this.#track) {
      performance.mark('trk2scene:stroke');
      this.#onStroke(this.#track, changes);
    }
  }

  #undo() {
    const steps = this.#history.get(this.#track);
    if (steps?.length) {
      this.#e.undo.disabled = true;
      this.#onUndo(this.#track, steps.pop());
    }
  }

  #brushChosen() {
    const brush = this.#palette.brush;
    this.#grid.enabled = brush !== undefined && this.#codes !== undefined;
    if (!brush) {
      this.#e.brush.textContent =
        'Choose a code below, then press or drag on the cells to paint it.';
      return;
    }
    const entry = this.#palette.codes(brush.layer).find((c) => c.code === brush.code);
    this.#e.brush.textContent = `Painting ${brush.layer} code ${brush.code}: ` +
      `${namesOf(entry?.objects ?? [])}`;
  }

  // What the cell under the pointer or cursor holds, as the module reads it.
  async #hover(column, row) {
    const request = ++this.#hoverRequest;
    if (column === undefined || !this.#track) {
      this.#e.info.textContent = '';
      return;
    }
    const programs = await this.#programs();
    const run = await programs.cellInfo(this.#track.bytes, column, row, this.#names,
                                        this.#dataShown ?? this.#data());
    if (request !== this.#hoverRequest) {
      return;
    }
    if (run.status !== 0) {
      this.#e.info.textContent = `Cell (${column},${row}): ${decoder.decode(run.messages).trim()}`;
      return;
    }
    const { element, terrain, objects } = run.cell;
    const code = (layer, { code: value, offset, inFile }) => `${layer} ${value} (byte ${offset}` +
      `${inFile ? '' : ', past the end of the file'})`;
    this.#e.info.textContent = `Cell (${column},${row}): ${code('element', element)}, ` +
      `${code('terrain', terrain)}; places ${namesOf(objects)}`;
  }

  #showMessages() {
    this.#e.messages.textContent = this.#messages.cells + this.#messages.codes +
      this.#messages.pictures;
  }
}
