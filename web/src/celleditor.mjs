// The cell editor, beside the 3-D view: the track's cells as a map
// (cellgrid.mjs) to paint with the codes chosen in the palette (palette.mjs)
// by strokes, rectangles filled and cells picked. Everything it knows of a
// track comes from the module, through the page's Programs (programs.mjs):
// the codes of the cells, the codes the element list defines with the names
// of their models, the pictures of cells, what a cell holds, the start
// elements. It never changes a track itself: a stroke's or a fill's changes
// go to the page (onChange) with the track they were made on, and the page
// has the module make the track and converts it.
//
// While a stroke goes on, the cells it paints show the pictures of their new
// codes at once; after every run of the page the grid is drawn again from the
// codes the module reads in the track (show), so that it shows the track as
// it is, also after a change the module refused.
//
// The end of a stroke or a fill is the performance mark "trk2scene:stroke".
import { CellGrid } from './cellgrid.mjs';
import { CellPictures } from './cellpictures.mjs';
import { nameOf, namesOf, Palette } from './palette.mjs';
import { nextTask, stepMilliseconds } from './tasks.mjs';

const decoder = new TextDecoder();

const terrainPicture = (terrain) => ({ element: 0, terrain, layers: 'terrain' });
const elementPicture = (element, terrain) => ({ element, terrain, layers: 'element' });
const plural = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

export class CellEditor {
  #e;
  #programs;
  #data;
  #onChange;
  #grid;
  #palette;
  #pictures;
  #tool = 'paint';
  #track;            // the track whose cells are shown, and its names
  #names;
  #showing;          // the track whose cells are being read to be shown
  #codes;            // { element, terrain } of the cells as shown (900 codes each)
  #pieces = new Map(); // element code -> its piece (pieceDescriptions), where it has one
  #stale = false;    // whether the track may differ from #codes (see stale)
  #starts = [];      // its start elements
  #drawn = [];       // per cell, what was drawn there
  #dataShown;        // the element list and library of the palette and pictures
  #messages = { cells: '', codes: '', pictures: '', starts: '' };
  #stroke = new Map(); // cell index -> change
  #hoverRequest = 0;
  #hoverWanted; // the cell to ask about next, { column, row, request }
  #hoverAsking = false;
  #size;             // cells along each side of a track's grid (the module's)

  // `elements`: { toggle, editor, palette, grid, pictures (the <defs> of the
  // symbols), elementCodes, terrainCodes, search, noMatch, tools ({ paint,
  // fill, pick }), brush, info, starts (the legend of the start marks),
  // messages, newTerrain (the terrain of a new track), newTrack (the button
  // that makes one, usable once there is a terrain to choose) }. `programs()`
  // resolves to the page's Programs, `data()` gives the element list and
  // model library in use ({ zuxlist, mdls4zu }). `onChange(track, changes,
  // what)`: the cells `changes` ([{ column, row, layer, code }]) of `track`
  // are to change, by `what` ("the stroke of 3 cells").
  constructor(elements, { programs, data, onChange }) {
    this.#e = elements;
    this.#programs = programs;
    this.#data = data;
    this.#onChange = onChange;
    this.#pictures = new CellPictures(elements.pictures);
    this.#grid = new CellGrid(elements.grid, {
      onHover: (column, row) => this.#hover(column, row),
      onPaint: (column, row) => this.#paint(column, row),
      onStroke: () => this.#strokeEnded(),
      onFill: (...corners) => this.#fill(...corners),
      onPick: (column, row) => this.#pick(column, row),
      onTurn: (column, row, clockwise) => this.#turn(column, row, clockwise),
    });
    this.#palette = new Palette(
      {
        lists: { element: elements.elementCodes, terrain: elements.terrainCodes },
        search: elements.search, none: elements.noMatch,
      },
      { onChoose: () => this.#brushChosen() });
    elements.toggle.addEventListener('click', () => {
      const open = elements.toggle.getAttribute('aria-pressed') !== 'true';
      elements.toggle.setAttribute('aria-pressed', String(open));
      elements.editor.hidden = !open;
      elements.palette.hidden = !open;
    });
    for (const [tool, button] of Object.entries(elements.tools)) {
      button.addEventListener('click', () => this.#choose(tool));
    }
    this.#choose('paint');
  }

  // The palette of the element list and model library in use, when it is not
  // shown yet (at the start, and after a change of either).
  async showData() {
    const programs = await this.#programs();
    if (this.#size === undefined) {
      this.#size = programs.grid.size;
      this.#grid.make(programs.grid);
      this.#showCells();
    }
    const data = this.#data();
    if (this.#dataShown !== undefined && data.zuxlist === this.#dataShown.zuxlist &&
        data.mdls4zu === this.#dataShown.mdls4zu) {
      return;
    }
    this.#dataShown = data;
    this.#pictures.reset();
    this.#drawn = [];
    await this.#showPalette(programs, data);
    this.#showMessages();
  }

  // The page's run of `track` (named `names`) has ended: the grid shows its
  // cells as the module reads them, and its start elements: `read`, the
  // module's { cells, starts } of the track as it is (Programs.cells and
  // starts), where the page has them, else asked for here.
  //
  // Until its cells are in, the grid shows the track it showed before, and a
  // stroke made meanwhile changes that one: a change goes to the track whose
  // cells it was made on.
  async show(track, names, read = undefined) {
    this.#showing = track;
    this.#e.toggle.disabled = false;
    await this.showData();
    const programs = await this.#programs();
    const data = this.#dataShown;
    const [cells, starts] = read !== undefined ? [read.cells, read.starts]
      : await Promise.all([programs.cells(track.bytes, names),
                           programs.starts(track.bytes, names, data)]);
    if (track !== this.#showing) {
      return; // another track is being shown meanwhile
    }
    this.#track = track;
    this.#names = names;
    this.#stale = false;
    this.#messages.cells = decoder.decode(cells.messages);
    this.#codes = cells.status === 0 ? { element: cells.element, terrain: cells.terrain }
                                     : undefined;
    // (An element list the module cannot read has said so in the palette.)
    this.#messages.starts = cells.status === 0 && this.#palette.codes('element').length > 0
      ? decoder.decode(starts.messages) : '';
    this.#starts = (cells.status === 0 && starts.starts) || [];
    this.#grid.showStarts(this.#starts);
    this.#showStartsLegend();
    await this.#draw([...Array(this.#size ** 2).keys()]);
    this.#brushChosen();
    this.#showMessages();
    if (this.#grid.hovered) {
      this.#hover(...this.#grid.hovered);
    }
  }

  // `track` is changing by other means than the map (a text applied, Undo,
  // Redo, Revert): until the grid shows it again (show), the codes it shows
  // may not be the track's, so a stroke or a fill hands on every cell it
  // paints, whatever code the cell shows, and the module makes of them what
  // changes.
  stale(track) {
    if (track === this.#track) {
      this.#stale = true;
    }
  }

  // The terrain code a new track is filled with: the one chosen in the list
  // of new terrains.
  get newTerrain() {
    const value = this.#e.newTerrain.value;
    return value === '' ? undefined : Number(value);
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
    const units = programs.grid.cellUnits;
    const wanted = Object.entries(lists).flatMap(([layer, codes]) =>
      [0, ...codes.map((c) => c.code)].map(pictureOf[layer]));
    messages.push(await this.#pictures.make(wanted, (cells) => programs.pictures(cells, data)));
    messages.push(await this.#pictures.makeGround(() => programs.ground(data)));
    this.#grid.showGround(this.#pictures.ground);
    for (const [layer, codes] of Object.entries(lists)) {
      this.#palette.show(layer, codes, (code) => this.#pictures.get(pictureOf[layer](code)),
                         [-units / 2, -units / 2, units, units]);
    }
    this.#pieces = new Map((lists.element ?? []).filter((c) => c.piece !== undefined)
      .map((c) => [c.code, c.piece]));
    this.#showNewTerrains();
    this.#messages.codes = messages.join('');
  }

  // The terrain codes a new track can be filled with, the one chosen before
  // kept, else the first that places something.
  #showNewTerrains() {
    const select = this.#e.newTerrain;
    const before = select.value;
    const codes = this.#palette.codes('terrain');
    select.replaceChildren(...codes.map(({ code, objects }) =>
      new Option(`${code} ${code === 0 ? 'nothing (open water)' : namesOf(objects)}`,
                 String(code))));
    select.value = codes.some((c) => String(c.code) === before) ? before
      : String(codes.find((c) => c.code !== 0)?.code ?? codes[0]?.code ?? '');
    select.disabled = codes.length === 0;
    // (No new track before there is a terrain to make it of.)
    this.#e.newTrack.disabled = select.disabled;
  }

  // Draws the cells at `indices` (row by row from the north-west corner) as
  // #codes has them, making the pictures not made yet; a few milliseconds
  // at a time, letting the browser in between.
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
    let since = performance.now();
    for (const i of indices) {
      if (performance.now() - since > stepMilliseconds) {
        await nextTask();
        if (codes !== this.#codes) {
          return;
        }
        since = performance.now();
      }
      const here = codes && { element: codes.element[i], terrain: codes.terrain[i] };
      const pictures = here ? {
        terrain: this.#pictures.get(terrainPicture(here.terrain)),
        element: this.#pictures.get(elementPicture(here.element, here.terrain)),
      } : {};
      const [column, row] = [i % this.#size + 1, Math.floor(i / this.#size) + 1];
      const label = this.#label(column, row, here);
      const key = `${pictures.terrain?.id} ${pictures.element?.id} ${label}`;
      if (this.#drawn[i] !== key) {
        this.#drawn[i] = key;
        this.#grid.show(column, row, pictures, here, label);
      }
    }
  }

  // Draws every cell empty (no track).
  #showCells() {
    for (let i = 0; i < this.#size ** 2; i++) {
      const [column, row] = [i % this.#size + 1, Math.floor(i / this.#size) + 1];
      this.#grid.show(column, row, {}, undefined, this.#label(column, row));
    }
  }

  // The name of a cell for screen readers: where it is and its codes.
  #label(column, row, codes) {
    const start = this.#starts.find((s) => s.column === column && s.row === row);
    const piece = codes === undefined ? undefined : this.#pieces.get(codes.element)?.name;
    return `Column ${column}, row ${row}` + (codes
      ? `: element ${codes.element}${piece === undefined ? '' : ` (${piece})`}, terrain ` +
        `${codes.terrain}` : '') +
      (start ? (start.turnsScene ? ', the start element the scene is turned by'
                                 : ', a start element') : '');
  }

  #showStartsLegend() {
    const starts = this.#starts;
    const turning = starts.find((s) => s.turnsScene);
    this.#e.starts.hidden = starts.length === 0;
    this.#e.starts.textContent = !turning ? '' : starts.length === 1
      ? `The red ring: the start element (column ${turning.column}, row ${turning.row}), ` +
        'by which the converter turns the scene.'
      : `Red rings: the ${starts.length} start elements; the filled one (column ` +
        `${turning.column}, row ${turning.row}), the last the converter meets, is the one it ` +
        'turns the scene by.';
  }

  #choose(tool) {
    this.#tool = tool;
    this.#grid.tool = tool;
    for (const [name, button] of Object.entries(this.#e.tools)) {
      button.setAttribute('aria-pressed', String(name === tool));
    }
    this.#brushChosen();
  }

  // A stroke reaches cell (column, row): it shows the brush's code at once,
  // and the change is kept for the end of the stroke.
  #paint(column, row) {
    const brush = this.#palette.brush;
    if (!brush || !this.#codes) {
      return;
    }
    const i = this.#indexOf(column, row);
    if (this.#stale || this.#codes[brush.layer][i] !== brush.code) {
      this.#codes[brush.layer][i] = brush.code;
      this.#stroke.set(i, { column, row, layer: brush.layer, code: brush.code });
      this.#draw([i]);
    }
  }

  // The piece on cell (column, row) turned a quarter turn, counter-clockwise
  // unless `clockwise`: its code becomes the partner its description gives.
  #turn(column, row, clockwise) {
    if (!this.#codes) {
      return;
    }
    const i = this.#indexOf(column, row);
    const code = this.#codes.element[i];
    const piece = this.#pieces.get(code);
    const to = clockwise ? piece?.turnClockwise : piece?.turnCounterClockwise;
    if (to === undefined || to === null) {
      this.#e.brush.textContent = `Column ${column}, row ${row}: element ${code} ` +
        (piece === undefined ? 'is no piece the element descriptions know, and is not turned.'
          : 'has no turned partner in its family.');
      return;
    }
    if (to !== code || this.#stale) {
      this.#codes.element[i] = to;
      this.#draw([i]);
      this.#hand([{ column, row, layer: 'element', code: to }], 'the turn of 1 cell');
    }
  }

  #strokeEnded() {
    const changes = [...this.#stroke.values()];
    this.#stroke.clear();
    this.#hand(changes, `the stroke of ${plural(changes.length, 'cell')}`);
  }

  // The rectangle between cells (c1, r1) and (c2, r2) filled with the brush's
  // code: the cells that hold another code change.
  #fill(c1, r1, c2, r2) {
    const brush = this.#palette.brush;
    if (!brush || !this.#codes) {
      return;
    }
    const changes = [];
    for (let row = Math.min(r1, r2); row <= Math.max(r1, r2); row++) {
      for (let column = Math.min(c1, c2); column <= Math.max(c1, c2); column++) {
        const i = this.#indexOf(column, row);
        if (this.#stale || this.#codes[brush.layer][i] !== brush.code) {
          this.#codes[brush.layer][i] = brush.code;
          changes.push({ column, row, layer: brush.layer, code: brush.code });
        }
      }
    }
    this.#draw(changes.map((c) => this.#indexOf(c.column, c.row)));
    this.#hand(changes, `the fill of ${plural(changes.length, 'cell')}`);
  }

  #hand(changes, what) {
    if (changes.length > 0 && this.#track) {
      performance.mark('trk2scene:stroke');
      this.#onChange(this.#track, changes, what);
    }
  }

  // The codes of cell (column, row) taken into the palette; the tool goes
  // back to painting.
  #pick(column, row) {
    if (!this.#codes) {
      return;
    }
    const i = this.#indexOf(column, row);
    const codes = { element: this.#codes.element[i], terrain: this.#codes.terrain[i] };
    const missing = this.#palette.pick(codes);
    if (this.#tool === 'pick') {
      this.#choose('paint');
    }
    this.#e.brush.textContent += ` Picked from column ${column}, row ${row}: element ` +
      `${codes.element}, terrain ${codes.terrain}` + (missing.length === 0 ? '.'
      : ` (${missing.map((layer) => `${layer} ${codes[layer]}`).join(' and ')} not in the ` +
        'palette: nothing to paint it with).');
  }

  // What the brush paints, and whether the grid takes strokes.
  #brushChosen() {
    const brush = this.#palette.brush;
    this.#grid.enabled = brush !== undefined && this.#codes !== undefined;
    const how = { paint: 'Press or drag on the cells to paint', fill: 'Press on one corner ' +
      'and release on the other to fill a rectangle with', pick: 'Press on a cell to take its ' +
      'codes into the palette' }[this.#tool];
    if (this.#tool === 'pick') {
      this.#e.brush.textContent = `${how}.`;
      return;
    }
    if (!brush) {
      this.#e.brush.textContent = 'Choose a code below (or pick one from a cell), then ' +
        `${how.charAt(0).toLowerCase()}${how.slice(1)} it.`;
      return;
    }
    const entry = this.#palette.codes(brush.layer).find((c) => c.code === brush.code);
    const names = brush.code === 0 ? 'nothing (the eraser)'
      : nameOf({ objects: entry?.objects ?? [], piece: entry?.piece });
    this.#e.brush.textContent = `${how} ${brush.layer} ${brush.code}: ${names}.`;
  }

  // What the cell under the pointer or cursor holds, as the module reads it.
  // One question at a time: while one is asked, the pointer may cross many
  // cells, and only the last of them is asked next (the module's worker
  // then has no backlog of cells long passed when a stroke ends).
  async #hover(column, row) {
    const request = ++this.#hoverRequest;
    if (column === undefined || !this.#track) {
      this.#hoverWanted = undefined;
      this.#e.info.textContent = column === undefined ? ''
        : `Column ${column}, row ${row}: no track.`;
      return;
    }
    this.#hoverWanted = { column, row, request };
    if (this.#hoverAsking) {
      return;
    }
    this.#hoverAsking = true;
    try {
      while (this.#hoverWanted) {
        const wanted = this.#hoverWanted;
        this.#hoverWanted = undefined;
        const programs = await this.#programs();
        const run = await programs.cellInfo(this.#track.bytes, wanted.column, wanted.row,
                                            this.#names, this.#dataShown ?? this.#data());
        if (wanted.request !== this.#hoverRequest) {
          continue;
        }
        this.#e.info.textContent = run.status === 0 ? this.#describe(run.cell)
          : `Column ${wanted.column}, row ${wanted.row}: ${decoder.decode(run.messages).trim()}`;
      }
    } finally {
      this.#hoverAsking = false;
    }
  }

  // A cell as the module tells it (cellInfo), in words.
  #describe({ column, row, element, terrain, objects }) {
    const names = (layer) => namesOf(objects.filter((o) => o.layer === layer));
    const piece = this.#pieces.get(element.code)?.name;
    const elementWhat = element.notInList ? 'not in the element list: places nothing'
      : piece === undefined ? names('element') : `${piece}: ${names('element')}`;
    const byte = ({ offset, inFile }) => (inFile ? `${offset}`
      : `${offset} (past the end of the file: reads as 255)`);
    const start = this.#starts.find((s) => s.column === column && s.row === row);
    const turning = this.#starts.find((s) => s.turnsScene);
    const startWhat = !start ? '' : start.turnsScene
      ? ' The start element by which the converter turns the scene.'
      : ` A start element; the converter turns the scene by the one at column ${turning.column}` +
        `, row ${turning.row}.`;
    return `Column ${column}, row ${row}: element ${element.code} (${elementWhat}), terrain ` +
      `${terrain.code} (${names('terrain')}). Bytes ${byte(element)} and ${byte(terrain)} of ` +
      `the file.${startWhat}`;
  }

  #showMessages() {
    this.#e.messages.textContent = this.#messages.cells + this.#messages.codes +
      this.#messages.pictures + this.#messages.starts;
  }

  // Where the codes of cell (column, row) stand in the module's lists of a
  // track's codes (Programs.cells: row by row from the north-west corner).
  #indexOf(column, row) {
    return (row - 1) * this.#size + (column - 1);
  }
}
