// The track's 30 by 30 cells seen from above, as a map to paint on: row 1
// (the north edge) at the top, column 1 (the west edge) at the left, each
// cell showing the picture of its terrain and, above every terrain, the
// picture of its element. The grid knows nothing of codes: it shows the
// pictures it is given and tells where the pointer is and what it paints.
//
// A stroke is a press on the grid and what the pointer crosses until it is
// released (every cell between two pointer positions counts, however fast
// it moves); the keyboard paints too: the arrow keys move a cursor over the
// cells, Space or Enter paints the cell under it, a stroke of its own.
//
//   onHover(column, row)   the pointer or the cursor is over a cell (or, with
//                          no arguments, over none)
//   onPaint(column, row)   a stroke reaches a cell, once per cell per stroke
//   onStroke()             a stroke has ended
import { placePicture } from './cellpictures.mjs';

const svgNamespace = 'http://www.w3.org/2000/svg';
export const gridSize = 30;
// The grid is drawn in scene units: a cell is 32 wide.
const cellUnits = 32;

function element(name, attributes = {}) {
  const e = document.createElementNS(svgNamespace, name);
  for (const [key, value] of Object.entries(attributes)) {
    e.setAttribute(key, String(value));
  }
  return e;
}

export class CellGrid {
  #svg;
  #uses = { terrain: [], element: [] }; // one <use> per cell and layer
  #ground;
  #cursor;
  #hovered;   // [column, row] under the pointer or the cursor
  #stroke;    // the cells a stroke has painted ('c r'), and its last cell
  #enabled = false;
  #handlers;

  constructor(svg, handlers) {
    this.#svg = svg;
    this.#handlers = handlers;
    const size = gridSize * cellUnits;
    svg.setAttribute('viewBox', `0 0 ${size} ${size}`);
    const layers = { terrain: element('g'), element: element('g') };
    for (const [layer, group] of Object.entries(layers)) {
      for (let i = 0; i < gridSize * gridSize; i++) {
        const use = element('use');
        group.append(use);
        this.#uses[layer].push(use);
      }
    }
    let lines = '';
    for (let k = 0; k <= gridSize; k++) {
      lines += `M${k * cellUnits} 0V${size}M0 ${k * cellUnits}H${size}`;
    }
    this.#ground = element('use');
    this.#cursor = element('rect', { class: 'cursor', width: cellUnits, height: cellUnits,
                                     visibility: 'hidden' });
    svg.replaceChildren(element('rect', { class: 'ground', width: size, height: size }),
                        this.#ground, layers.terrain, layers.element,
                        element('path', { class: 'lines', d: lines }), this.#cursor);
    svg.addEventListener('pointerdown', (e) => this.#press(e));
    svg.addEventListener('pointermove', (e) => this.#move(e));
    svg.addEventListener('pointerup', () => this.#release());
    svg.addEventListener('pointercancel', () => this.#release());
    svg.addEventListener('pointerleave', () => {
      if (!this.#stroke) {
        this.#hover(undefined);
      }
    });
    svg.addEventListener('keydown', (e) => this.#key(e));
  }

  // The cell [column, row] under the pointer or the cursor, or undefined.
  get hovered() {
    return this.#hovered;
  }

  // Whether strokes paint (a track is shown and a code is chosen).
  set enabled(on) {
    this.#enabled = on;
    this.#svg.classList.toggle('disabled', !on);
  }

  // Shows `picture` (of CellPictures, placed as the picture of cell (1, 30),
  // or undefined) under every cell.
  showGround(picture) {
    placePicture(this.#ground, picture, 0.5 * cellUnits, (gridSize - 0.5) * cellUnits);
  }

  // Shows `pictures` ({ terrain, element }, each a picture of CellPictures or
  // undefined for none) in cell (column, row).
  show(column, row, pictures) {
    const i = (row - 1) * gridSize + (column - 1);
    const x = (column - 0.5) * cellUnits;
    const y = (row - 0.5) * cellUnits;
    placePicture(this.#uses.terrain[i], pictures.terrain, x, y);
    placePicture(this.#uses.element[i], pictures.element, x, y);
  }

  // The cell under a pointer event, or undefined off the grid.
  #cellAt(e) {
    const box = this.#svg.getBoundingClientRect();
    const column = Math.floor(((e.clientX - box.left) / box.width) * gridSize) + 1;
    const row = Math.floor(((e.clientY - box.top) / box.height) * gridSize) + 1;
    const inside = (v) => v >= 1 && v <= gridSize;
    return inside(column) && inside(row) ? [column, row] : undefined;
  }

  #hover(cell) {
    const same = cell?.[0] === this.#hovered?.[0] && cell?.[1] === this.#hovered?.[1];
    this.#hovered = cell;
    this.#cursor.setAttribute('visibility', cell === undefined ? 'hidden' : 'visible');
    if (cell) {
      this.#cursor.setAttribute('x', String((cell[0] - 1) * cellUnits));
      this.#cursor.setAttribute('y', String((cell[1] - 1) * cellUnits));
    }
    if (!same) {
      this.#handlers.onHover(...(cell ?? []));
    }
  }

  #press(e) {
    const cell = this.#cellAt(e);
    if (!this.#enabled || !cell || (e.pointerType === 'mouse' && e.button !== 0)) {
      return;
    }
    e.preventDefault();
    this.#svg.setPointerCapture(e.pointerId);
    this.#stroke = { painted: new Set(), last: cell };
    this.#paint(cell);
    this.#hover(cell);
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
    this.#hover(cell ?? (this.#stroke ? this.#hovered : undefined));
  }

  #release() {
    if (this.#stroke) {
      this.#stroke = undefined;
      this.#handlers.onStroke();
    }
  }

  #paint([column, row]) {
    const key = `${column} ${row}`;
    if (!this.#stroke.painted.has(key)) {
      this.#stroke.painted.add(key);
      this.#handlers.onPaint(column, row);
    }
  }

  #key(e) {
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    const [column, row] = this.#hovered ?? [1, 1];
    if (moves[e.key]) {
      e.preventDefault();
      const clamp = (v) => Math.min(gridSize, Math.max(1, v));
      this.#hover([clamp(column + moves[e.key][0]), clamp(row + moves[e.key][1])]);
    } else if ((e.key === ' ' || e.key === 'Enter') && this.#enabled) {
      e.preventDefault();
      this.#hover([column, row]);
      this.#stroke = { painted: new Set(), last: [column, row] };
      this.#paint([column, row]);
      this.#release();
    }
  }
}
