// One open track: the document that owns everything the page keeps of it,
// and the one way it changes.
//
//   name, given   its name and the bytes it came with
//   bytes         its bytes now; `edited` while they differ from `given`
//   text          the reader's own text of it, once one was applied (with
//                 every change since written in), or undefined: trk2txt's
//   draft         an edit of its text not applied yet, or undefined
//   note          what became of these texts at the last change, or ''
//   history       its changes, to undo and redo (history.mjs)
//
// Every change (cells painted or filled, a text applied, Undo, Redo,
// Revert) goes through change(), which has the module make it in one call
// of the worker (Programs.edit), records the step and then announces it with
// a 'change' event; the views and the editor listen and never write a
// track themselves. The draft is the reader's typing, kept as it comes
// (setDraft): it is no change of the track until it is applied.
//
// The module makes every track (setCells, txt2trk) and writes every change
// into the reader's texts (textWithChanges): the text applied last, which
// stays the track's text with its comments and layout, and an edit not
// applied, which keeps its own edits and gets the change as well.
import { TrackHistory } from './history.mjs';

const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

export class TrackDocument extends EventTarget {
  name;
  given;
  bytes;
  edited = false;
  text;
  draft;
  note = '';
  history = new TrackHistory();
  #context;
  #names;

  // `context`: { programs() resolving to the page's Programs, data() giving
  // the element list and model library in use ({ zuxlist, mdls4zu }) }.
  constructor({ name, bytes }, context) {
    super();
    this.name = name;
    this.given = bytes;
    this.bytes = bytes;
    this.#context = context;
  }

  // Resolves to the file names of the track and of its outputs
  // (Programs.namesFor).
  get names() {
    this.#names ??= this.#context.programs().then((programs) => programs.namesFor(this.name));
    return this.#names;
  }

  // What the reader has typed in the text area: `draft`, or undefined where
  // the text area shows the track's own text again.
  setDraft(draft) {
    this.draft = draft;
  }

  // Makes the change `step` of the track:
  //   { cells, what }   the cells `cells` ([{ column, row, layer, code }])
  //                     set, by `what` ("the stroke of 3 cells")
  //   { text }          the text `text` applied: it becomes the track's text
  //   { undo: true }, { redo: true }   the last change taken back, done again
  //   { revert: true }  the track as it was opened (trk2txt's text)
  // Resolves once the track holds it, to { run, worked }, the converter's and
  // scene2gltf's runs of the track it became (Programs.sceneRun) and when the
  // worker made it (Programs.edit), or to
  // { failed }, the module's { status, messages, verdict, what } where it
  // refused the change (a text txt2trk cannot read, cells it cannot set): the
  // track is then as it was. A step that changes nothing (every cell held its
  // code already, nothing to undo) resolves to {} and records nothing.
  async change(step) {
    const programs = await this.#context.programs();
    const names = await this.names;
    // (From here to the worker's call nothing waits: the request is made of
    // the track as it is when it goes.)
    this.note = '';
    const current = { bytes: this.bytes, text: this.text };
    let request;
    let state; // the track's { bytes, text } after the step, where known
    let recorded; // what the step is called in the history
    if (step.cells !== undefined) {
      request = { cells: step.cells, carry: { text: this.text, draft: this.draft } };
      recorded = step.what;
    } else if (step.text !== undefined) {
      request = { text: step.text, carry: {} };
      recorded = 'the text applied';
    } else if (step.revert) {
      state = { bytes: this.given, text: undefined };
      recorded = 'the revert to the track as opened';
    } else {
      state = step.undo ? this.history.undo(current) : this.history.redo(current);
      if (state === undefined) {
        return {};
      }
    }
    if (state !== undefined) {
      request = { to: state.bytes, carry: { draft: this.draft } };
    }

    const draftSent = this.draft;
    const made = await programs.edit(this.bytes, request, names, this.#context.data());
    // What the reader typed while the change was made stays as typed.
    const typedSince = this.draft !== draftSent;
    if (made.failed !== undefined) {
      if (step.text !== undefined && !typedSince) {
        this.draft = step.text;
      }
      const { program, status } = made.failed;
      return {
        failed: {
          ...made.failed,
          verdict: step.text !== undefined ? 'Not applied' : 'Not changed',
          what: `${program}, exit status ${status}`,
        },
      };
    }
    if (made.same) {
      return {}; // every cell held its code already: no step to undo
    }
    if (step.text !== undefined) {
      state = { bytes: made.track, text: step.text };
      if (!typedSince) {
        this.draft = undefined;
      }
    } else if (step.cells !== undefined) {
      state = { bytes: made.track, text: this.#carried(made.carried.text, false) };
    }
    if (typedSince && this.draft !== undefined && step.text === undefined) {
      this.note = 'The last change of the track is not in this edit (you typed while it was made).';
    } else if (!typedSince && this.draft !== undefined) {
      this.draft = this.#carried(made.carried.draft, true);
    }
    if (recorded !== undefined) {
      this.history.record(current, recorded);
    }
    this.bytes = state.bytes;
    this.text = state.text;
    this.edited = !sameBytes(this.bytes, this.given);
    this.dispatchEvent(new Event('change'));
    return { run: made.scene, worked: made.worked };
  }

  // A text of the track with the change written in: textWithChanges' run
  // `run` on the track's text (`draft` false) or its draft. A text that
  // cannot take it: the draft stays as it is, the track's own text gives way
  // to trk2txt's; the note says so.
  #carried(run, draft) {
    if (run === undefined) {
      return undefined;
    }
    if (run.status === 0) {
      return run.text;
    }
    const why = new TextDecoder().decode(run.messages).trim();
    this.note = draft ? `The last change of the track is not in this edit (${why}).`
      : `Your text could not take the last change of the track (${why}); this is trk2txt's ` +
        'text of it; Undo brings yours back.';
    return draft ? this.draft : undefined;
  }
}
