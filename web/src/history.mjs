// The history of one track: what it was before each change (a stroke, a
// fill, an applied text, a revert, an undo or redo undone), to go back and
// forth through, at least `historySteps` steps each way. A state is what
// the page keeps of a track: { bytes, text } (text the reader's own text, or
// undefined where the track's text is trk2txt's); each step also says what
// the change was ("the stroke of 3 cells"), for the buttons' names.
export const historySteps = 100;

export class TrackHistory {
  #undo = []; // [{ state, what }], the last the latest
  #redo = [];

  // Keeps `state`, the track before the change `what`; a new change drops
  // what could be redone.
  record(state, what) {
    this.#undo.push({ state, what });
    this.#undo.splice(0, Math.max(0, this.#undo.length - historySteps));
    this.#redo = [];
  }

  // What Undo and Redo would take back or do again, or undefined.
  get undoWhat() {
    return this.#undo.at(-1)?.what;
  }

  get redoWhat() {
    return this.#redo.at(-1)?.what;
  }

  // The state before the last change, which `current` replaces; `current`
  // is kept to redo. Undefined when there is none.
  undo(current) {
    const step = this.#undo.pop();
    if (step) {
      this.#redo.push({ state: current, what: step.what });
    }
    return step?.state;
  }

  // The state the last Undo went back from; `current` is kept to undo again.
  redo(current) {
    const step = this.#redo.pop();
    if (step) {
      this.#undo.push({ state: current, what: step.what });
    }
    return step?.state;
  }
}
