// The changes of a track: cells painted or filled, a text applied, Undo,
// Redo and Revert. Each is made on the track it names (a track of the list,
// files.mjs), whichever track is shown by the time it runs, and goes into
// that track's history: nothing done to one track reaches another.
//
// The module makes every track (setCells, txt2trk) and writes every change
// into the reader's texts (textWithChanges): the text applied last, which
// stays the track's text with its comments and layout, and an edit not
// applied, which keeps its own edits and gets the change as well.
//
// Each change resolves to { track, failed } once the track holds it:
// `failed` is the module's { status, messages, verdict, what } where it
// refused the change (a text txt2trk cannot read, cells it cannot set), and
// the track is then as it was.
import { namesFor } from './programs.mjs';

const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

export class TrackChanges {
  #programs;
  #list;

  // `programs()` resolves to the page's Programs; `list` is the TrackList
  // whose tracks change.
  constructor(programs, list) {
    this.#programs = programs;
    this.#list = list;
  }

  // The cells `changes` ([{ column, row, layer, code }]) of `track` changed,
  // by `what` ("the stroke of 3 cells").
  async cells(track, changes, what) {
    track.note = '';
    const programs = await this.#programs();
    const made = await programs.setCells(track.bytes, changes, namesFor(track.name));
    if (made.status !== 0 || made.track === undefined) {
      return {
        track,
        failed: { ...made, verdict: 'Not changed', what: `setCells, exit status ${made.status}` },
      };
    }
    if (sameBytes(made.track, track.bytes)) {
      return { track }; // every cell held its code already: no step to undo
    }
    const text = await this.#carried(programs, track, track.text, made.track);
    return this.#record(track, { bytes: made.track, text }, what);
  }

  // The text `text` applied to `track`: it becomes the track's text.
  async text(track, text) {
    track.note = '';
    const programs = await this.#programs();
    const names = namesFor(track.name);
    const back = await programs.textRun(text, names);
    if (back.status !== 0 || back.track === undefined) {
      track.draft = text;
      return {
        track,
        failed: { ...back, verdict: 'Not applied', what: `txt2trk, exit status ${back.status}` },
      };
    }
    track.draft = undefined;
    return this.#record(track, { bytes: back.track, text }, 'the text applied');
  }

  // `track` as it was opened (trk2txt's text).
  async revert(track) {
    track.note = '';
    return this.#record(track, { bytes: track.given, text: undefined },
                        'the revert to the track as opened');
  }

  // The last change of `track` taken back, or done again.
  async undo(track) {
    track.note = '';
    return this.#to(track, track.history.undo(this.#state(track)));
  }

  async redo(track) {
    track.note = '';
    return this.#to(track, track.history.redo(this.#state(track)));
  }

  #state(track) {
    return { bytes: track.bytes, text: track.text };
  }

  async #record(track, state, what) {
    track.history.record(this.#state(track), what);
    return this.#to(track, state);
  }

  // `track` becomes `state`; an edit of its text not applied gets the
  // change written in.
  async #to(track, state) {
    if (state === undefined) {
      return { track };
    }
    const programs = await this.#programs();
    if (track.draft !== undefined) {
      track.draft = await this.#carried(programs, track, track.draft, state.bytes, true);
    }
    track.text = state.text;
    this.#list.replace(state.bytes, track);
    return { track };
  }

  // The text `text` of `track` with the change of its bytes to `after`
  // written in; undefined for no text. A text that cannot take it: an edit
  // not applied (`draft`) stays as it is, the track's own text gives way to
  // trk2txt's; the track's note says so.
  async #carried(programs, track, text, after, draft = false) {
    if (text === undefined) {
      return undefined;
    }
    const run = await programs.textWithChanges(text, track.bytes, after, namesFor(track.name));
    if (run.status === 0) {
      return run.text;
    }
    const why = new TextDecoder().decode(run.messages).trim();
    track.note = draft ? `The last change of the track is not in this edit (${why}).`
      : `Your text could not take the last change of the track (${why}); this is trk2txt's ` +
        'text of it; Undo brings yours back.';
    return draft ? text : undefined;
  }
}
