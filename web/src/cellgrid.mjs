// The track's square grid of cells seen from above, as a map to paint on
// (its size, and a cell's in scene units, are the module's): row 1
// (the north edge) at the top, column 1 (the west edge) at the left, with a
// ruler of column numbers above and of row numbers at the left; each cell
// shows the picture of its terrain and, above every terrain, the picture of
// its element. The grid knows nothing of codes: it shows the pictures, codes
// and start marks it is given, and tells where the pointer or the keyboard
// is and what it does there.
//
// Every cell is an element of its own (a transparent square over the
// pictures) with data-col and data-row (from 1) and data-element and
// data-terrain (the codes it is given): the page's contract for tests and
// automation. For screen readers the grid is an ARIA grid of rows of cells
// with one tab stop, the cell under the cursor its active descendant.
//
// What the pointer does depends on the tool:
//   paint  a press paints a cell, a drag every cell it crosses (however fast
//          it moves), the release ends the stroke;
//   fill   a press marks one corner of a rectangle, the release the other,
//          and the rectangle is filled;
//   pick   a press picks the cell's codes.
// The keyboard: the arrow keys move a cursor over the cells (from the cell
// the pointer or the cursor was on last); Space or Enter
// does what a press does (with the fill tool, the first marks a corner and
// the second fills, Escape lets go of the corner); P picks, whatever the
// tool; R turns the piece on the cell a quarter turn counter-clockwise,
// Shift+R clockwise.
//
//   onHover(column, row)        the pointer or the cursor is over a cell (or,
//                               with no arguments, over none)
//   onPaint(column, row)        a stroke reaches a cell, once per cell per
//                               stroke
//   onStroke()                  a stroke has ended
//   onFill(c1, r1, c2, r2)      the rectangle between two cells is filled
//   onPick(column, row)         a cell is picked
//   onTurn(column, row, clockwise)  the piece on a cell is to turn
import { placePicture } from './cellpictures.mjs';

const svgNamespace = 'http://www.w3.org/2000/svg';
// The grid is drawn in scene units (a cell is `cellUnits` wide, as the
// pictures of cells are drawn); the rulers take a band of `ruler` units
// above and at the left.
const ruler = 40;

function element(name, attributes = {}) {
  const e = document.createElementNS(svgNamespace, name);
  for (const [key, value] of Object.entries(attributes)) {
    e.setAttribute(key, String(value));
  }
  return e;
}

const cellId = (column, row) => `cell-${column}-${row}`;

export class CellGrid {
  #svg;
  #area;      // the square of the cells, whose box maps the pointer to a cell
  #uses = { terrain: [], element: [] }; // one <use> per cell and layer
  #cells = []; // the cells' squares, row by row from (1, 1)
  #rulers = { column: [], row: [] };
  #ground;
  #starts;
  #cursor;
  #preview;
  #hovered;   // [column, row] under the pointer or the cursor
  #last = [1, 1]; // the cell hovered last, where the keyboard's cursor starts
  #stroke;    // a stroke of paint: the cells it painted ('c r'), its last cell
  #corner;    // the first corner of a rectangle to fill, [column, row]
  #tool = 'paint';
  #enabled = false;
  #handlers;
  #n;         // cells along each side
  #unit;      // a cell's width in scene units

  // The grid in `svg`, empty until made (make).
  constructor(svg, handlers) {
    this.#svg = svg;
    this.#handlers = handlers;
  }

  // Makes the grid of `size` by `size` cells, each `cellUnits` scene units
  // wide (the module's grid, Programs.grid); once.
  make({ size: n, cellUnits }) {
    if (this.#n !== undefined) {
      return;
    }
    [this.#n, this.#unit] = [n, cellUnits];
    const svg = this.#svg;
    const size = n * cellUnits;
    svg.setAttribute('viewBox', `${-ruler} ${-ruler} ${size + ruler} ${size + ruler}`);
    this.#area = element('rect', { class: 'ground', width: size, height: size,
                                   'aria-hidden': 'true' });
    // (The pictures are for the eye: screen readers have the cells' names.)
    const layers = { terrain: element('g', { 'aria-hidden': 'true' }),
                     element: element('g', { 'aria-hidden': 'true' }) };
    for (const [layer, group] of Object.entries(layers)) {
      for (let i = 0; i < n * n; i++) {
        const use = element('use');
        group.append(use);
        this.#uses[layer].push(use);
      }
    }
    let lines = '';
    for (let k = 0; k <= n; k++) {
      lines += `M${k * cellUnits} 0V${size}M0 ${k * cellUnits}H${size}`;
    }
    this.#ground = element('use', { 'aria-hidden': 'true' });
    this.#starts = element('g', { class: 'starts', 'aria-hidden': 'true' });
    this.#preview = element('rect', { class: 'fill-preview', visibility: 'hidden',
                                      'aria-hidden': 'true' });
    this.#cursor = element('rect', { class: 'cursor', width: cellUnits, height: cellUnits,
                                     visibility: 'hidden', 'aria-hidden': 'true' });
    // The map in an SVG of its own, which clips what reaches out of the grid
    // (the base plate) off the rulers.
    const map = element('svg', { class: 'map', role: 'none', width: size, height: size,
                                 viewBox: `0 0 ${size} ${size}` });
    map.append(this.#area, this.#ground, layers.terrain, layers.element,
               element('path', { class: 'lines', d: lines, 'aria-hidden': 'true' }), this.#starts,
               this.#preview, this.#cursor, this.#cellGroup());
    svg.replaceChildren(this.#rulerGroup(), map);
    svg.addEventListener('pointerdown', (e) => this.#press(e));
    svg.addEventListener('pointermove', (e) => this.#move(e));
    svg.addEventListener('pointerup', () => this.#release());
    svg.addEventListener('pointercancel', () => this.#release());
    svg.addEventListener('pointerleave', () => {
      if (!this.#stroke && this.#corner === undefined) {
        this.#hover(undefined);
      }
    });
    svg.addEventListener('keydown', (e) => this.#key(e));
    svg.addEventListener('focus', () => this.#hover(this.#hovered ?? this.#last));
  }

  // The column numbers above and the row numbers at the left (hidden from
  // screen readers, which have the cells' own names).
  #rulerGroup() {
    const group = element('g', { class: 'rulers', 'aria-hidden': 'true' });
    for (let k = 1; k <= this.#n; k++) {
      const middle = (k - 0.5) * this.#unit;
      const column = element('text', { x: middle, y: -ruler / 2 });
      const row = element('text', { x: -ruler / 2, y: middle });
      column.textContent = String(k);
      row.textContent = String(k);
      this.#rulers.column.push(column);
      this.#rulers.row.push(row);
      group.append(column, row);
    }
    return group;
  }

  // The cells' squares, in rows for the ARIA grid.
  #cellGroup() {
    const group = element('g', { class: 'cells', role: 'none' });
    for (let row = 1; row <= this.#n; row++) {
      const line = element('g', { role: 'row', 'aria-rowindex': row });
      for (let column = 1; column <= this.#n; column++) {
        const cell = element('rect', {
          id: cellId(column, row), role: 'gridcell', 'aria-colindex': column,
          x: (column - 1) * this.#unit, y: (row - 1) * this.#unit,
          width: this.#unit, height: this.#unit,
        });
        cell.dataset.col = String(column);
        cell.dataset.row = String(row);
        line.append(cell);
        this.#cells.push(cell);
      }
      group.append(line);
    }
    return group;
  }

  // The cell [column, row] under the pointer or the cursor, or undefined.
  get hovered() {
    return this.#hovered;
  }

  // Whether presses paint and fill (a track is shown and a code chosen);
  // picking asks only for a track.
  set enabled(on) {
    this.#enabled = on;
    this.#svg.classList.toggle('disabled', !on);
  }

  // 'paint', 'fill' or 'pick'.
  set tool(tool) {
    this.#tool = tool;
    this.#corner = undefined;
    this.#showPreview();
    this.#svg.dataset.tool = tool;
  }

  // Shows `picture` (of CellPictures, placed as the picture of the cell at
  // the south-west corner, column 1 of the last row, or undefined) under
  // every cell.
  showGround(picture) {
    placePicture(this.#ground, picture, 0.5 * this.#unit, (this.#n - 0.5) * this.#unit);
  }

  // Shows `pictures` ({ terrain, element }, each a picture of CellPictures or
  // undefined for none) in cell (column, row), whose codes are `codes`
  // ({ element, terrain }, or undefined where the cells are not known) and
  // whose name for screen readers is `label`.
  show(column, row, pictures, codes, label) {
    const i = (row - 1) * this.#n + (column - 1);
    const x = (column - 0.5) * this.#unit;
    const y = (row - 0.5) * this.#unit;
    placePicture(this.#uses.terrain[i], pictures.terrain, x, y);
    placePicture(this.#uses.element[i], pictures.element, x, y);
    const cell = this.#cells[i];
    for (const layer of ['element', 'terrain']) {
      if (codes === undefined) {
        delete cell.dataset[layer];
      } else {
        cell.dataset[layer] = String(codes[layer]);
      }
    }
    cell.setAttribute('aria-label', label);
  }

  // Marks the start elements `starts` ([{ column, row, turnsScene }]): a red
  // ring on each, filled on the one that turns the scene.
  showStarts(starts) {
    this.#starts.replaceChildren(...starts.map(({ column, row, turnsScene }) => {
      const mark = element('g', { class: turnsScene ? 'start turns-scene' : 'start',
                                  'data-col': column, 'data-row': row });
      const [x, y] = [(column - 0.5) * this.#unit, (row - 0.5) * this.#unit];
      mark.append(element('circle', { cx: x, cy: y, r: 12 }));
      if (turnsScene) {
        mark.append(element('circle', { class: 'dot', cx: x, cy: y, r: 5 }));
      }
      return mark;
    }));
  }

  // The cell under a pointer event, or undefined off the cells.
  #cellAt(e) {
    const box = this.#area.getBoundingClientRect();
    const column = Math.floor(((e.clientX - box.left) / box.width) * this.#n) + 1;
    const row = Math.floor(((e.clientY - box.top) / box.height) * this.#n) + 1;
    const inside = (v) => v >= 1 && v <= this.#n;
    return inside(column) && inside(row) ? [column, row] : undefined;
  }

  #hover(cell) {
    const same = cell?.[0] === this.#hovered?.[0] && cell?.[1] === this.#hovered?.[1];
    this.#hovered = cell;
    this.#last = cell ?? this.#last;
    this.#cursor.setAttribute('visibility', cell === undefined ? 'hidden' : 'visible');
    for (const [axis, k] of [['column', 0], ['row', 1]]) {
      this.#rulers[axis].forEach((text, j) => text.classList.toggle('on', cell?.[k] === j + 1));
    }
    if (cell) {
      this.#cursor.setAttribute('x', String((cell[0] - 1) * this.#unit));
      this.#cursor.setAttribute('y', String((cell[1] - 1) * this.#unit));
      this.#svg.setAttribute('aria-activedescendant', cellId(...cell));
    } else {
      this.#svg.removeAttribute('aria-activedescendant');
    }
    this.#showPreview();
    if (!same) {
      this.#handlers.onHover(...(cell ?? []));
    }
  }

  // The rectangle from the marked corner to the cell hovered, while there is
  // a corner.
  #showPreview() {
    const [a, b] = [this.#corner, this.#hovered];
    if (this.#preview === undefined) {
      return; // no grid made yet
    }
    if (a === undefined || b === undefined) {
      this.#preview.setAttribute('visibility', 'hidden');
      return;
    }
    const [c1, c2] = [Math.min(a[0], b[0]), Math.max(a[0], b[0])];
    const [r1, r2] = [Math.min(a[1], b[1]), Math.max(a[1], b[1])];
    for (const [key, value] of Object.entries({
      x: (c1 - 1) * this.#unit, y: (r1 - 1) * this.#unit,
      width: (c2 - c1 + 1) * this.#unit, height: (r2 - r1 + 1) * this.#unit,
    })) {
      this.#preview.setAttribute(key, String(value));
    }
    this.#preview.setAttribute('visibility', 'visible');
  }

  #press(e) {
    const cell = this.#cellAt(e);
    if (!cell || (e.pointerType === 'mouse' && e.button !== 0)) {
      return;
    }
    // (Which keeps the press from focusing the grid: it is focused here.)
    e.preventDefault();
    this.#hover(cell);
    this.#svg.focus({ preventScroll: true });
    if (this.#tool === 'pick') {
      this.#handlers.onPick(...cell);
      return;
    }
    if (!this.#enabled) {
      return;
    }
    this.#svg.setPointerCapture(e.pointerId);
    if (this.#tool === 'fill') {
      this.#corner = cell;
      this.#showPreview();
      return;
    }
    this.#stroke = { painted: new Set(), last: cell };
    this.#paint(cell);
  }

  #move(e) {
    const cell = this.#cellAt(e);
    if (this.#stroke && cell) {
      // Every cell on the way from the last one, in as many steps as the
      // longer of the two distances.
      const [c0, r0] = this.#stroke.last;
      const steps = Math.max(Math.abs(cell[0] - c0), Math.abs(cell[1] - r0));
      for (let k = 1; k <= steps; k++) {
        this.#paint([Math.round(c0 + ((cell[0] - c0) * k) / steps),
                     Math.round(r0 + ((cell[1] - r0) * k) / steps)]);
      }
      this.#stroke.last = cell;
    }
    const held = this.#stroke || this.#corner !== undefined;
    // Held, the pointer off the cells stands at the nearest cell.
    this.#hover(cell ?? (held ? this.#nearest(e) : undefined));
  }

  #nearest(e) {
    const box = this.#area.getBoundingClientRect();
    return [this.#clamp(Math.floor(((e.clientX - box.left) / box.width) * this.#n) + 1),
            this.#clamp(Math.floor(((e.clientY - box.top) / box.height) * this.#n) + 1)];
  }

  #release() {
    if (this.#stroke) {
      this.#stroke = undefined;
      this.#handlers.onStroke();
    } else if (this.#corner !== undefined && this.#tool === 'fill') {
      this.#fill();
    }
  }

  #fill() {
    const [a, b] = [this.#corner, this.#hovered ?? this.#corner];
    this.#corner = undefined;
    this.#showPreview();
    this.#handlers.onFill(a[0], a[1], b[0], b[1]);
  }

  #paint([column, row]) {
    const key = `${column} ${row}`;
    if (!this.#stroke.painted.has(key)) {
      this.#stroke.painted.add(key);
      this.#handlers.onPaint(column, row);
    }
  }

  #key(e) {
    if (e.ctrlKey || e.metaKey || e.altKey) {
      return;
    }
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    const [column, row] = this.#hovered ?? this.#last;
    if (moves[e.key]) {
      e.preventDefault();
      this.#hover([this.#clamp(column + moves[e.key][0]), this.#clamp(row + moves[e.key][1])]);
    } else if (e.key === 'p' || e.key === 'P' || ((e.key === ' ' || e.key === 'Enter') &&
                                                   this.#tool === 'pick')) {
      e.preventDefault();
      this.#hover([column, row]);
      this.#handlers.onPick(column, row);
    } else if ((e.key === 'r' || e.key === 'R') && this.#enabled) {
      e.preventDefault();
      this.#hover([column, row]);
      this.#handlers.onTurn(column, row, e.shiftKey);
    } else if (e.key === 'Escape' && this.#corner !== undefined) {
      e.preventDefault();
      this.#corner = undefined;
      this.#showPreview();
    } else if ((e.key === ' ' || e.key === 'Enter') && this.#enabled) {
      e.preventDefault();
      this.#hover([column, row]);
      if (this.#tool === 'fill') {
        if (this.#corner === undefined) {
          this.#corner = [column, row];
          this.#showPreview();
        } else {
          this.#fill();
        }
        return;
      }
      this.#stroke = { painted: new Set(), last: [column, row] };
      this.#paint([column, row]);
      this.#release();
    }
  }

  #clamp(v) {
    return Math.min(this.#n, Math.max(1, v));
  }
}
