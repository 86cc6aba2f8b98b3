// The text editor: the text of the track shown, in a text area; Apply hands
// the edited text on (the page runs txt2trk on it and converts the track it
// gives). What trk2txt reported about the track (the element codes the list
// lacks, the start elements) stands above the text.
//
// The text belongs to its track (trackdocument.mjs): the reader's own text
// once one was applied, else trk2txt's. What the reader types is kept on the
// track at once as its draft (setDraft), so that it survives a look at
// another track; Apply and Discard name the track the text area shows when
// they are clicked, whatever the page does meanwhile.
//
// A text longer than `editableBytes` is not put into the text area, which
// would take the browser long to show; the page says so, and the text can
// still be downloaded.
export const editableBytes = 4 * 1024 * 1024;

export class Editor {
  #area;
  #apply;
  #discard;
  #state;
  #report;
  #error;
  #track;
  #text = ''; // the track's text, as the text area shows it when not edited
  #note = '';

  // `onApply(track, text)`: Apply was clicked with the text area showing the
  // text `text` of `track`; `onUnedited(track)`: the text area shows the
  // track's own text again (typed back, or Discard), after an edit.
  constructor({ area, apply, discard, state, report, error }, onApply, onUnedited = () => {}) {
    this.#area = area;
    this.#error = error;
    this.#apply = apply;
    this.#discard = discard;
    this.#state = state;
    this.#report = report;
    area.addEventListener('input', () => {
      this.#error.hidden = true;
      const track = this.#track;
      if (track) {
        const wasEdited = track.draft !== undefined;
        track.setDraft(area.value === this.#text ? undefined : area.value);
        if (wasEdited && track.draft === undefined) {
          onUnedited(track);
        }
      }
      this.#changed();
    });
    apply.addEventListener('click', () => {
      if (this.#track) {
        onApply(this.#track, area.value);
      }
    });
    discard.addEventListener('click', () => {
      if (this.#track) {
        this.#track.setDraft(undefined);
        this.#note = '';
        this.#area.value = this.#text;
        this.#changed();
        onUnedited(this.#track);
      }
    });
  }

  // Shows the text of `track`: its own text, or `generated` (the bytes of
  // trk2txt's text, undefined where trk2txt wrote none: a file beyond its
  // limit), or its draft over either; and `messages`, what trk2txt printed.
  // `note` says what became of the draft at the last change, if anything.
  // `kind`: what trk2txt's messages are, 'report' or 'error' (as main.mjs
  // styles them).
  show(track, generated, messages, note = '', kind = 'report') {
    if (track !== this.#track) {
      this.#error.hidden = true;
    }
    this.#track = track;
    this.#report.textContent = messages;
    this.#report.dataset.kind = kind;
    this.#note = note;
    const size = track.text === undefined ? generated?.length : track.text.length;
    if (size === undefined || size > editableBytes) {
      this.#text = '';
      this.#area.value = '';
      this.#area.disabled = true;
      this.#apply.disabled = true;
      this.#discard.disabled = true;
      this.#state.textContent = size === undefined
        ? 'trk2txt gave no text for this file; its message is below.'
        : `The text of this track is ${size} bytes, more than the ${editableBytes} bytes ` +
          'this page edits; download it to edit it elsewhere.';
      return;
    }
    this.#text = track.text ?? new TextDecoder().decode(generated);
    this.#area.value = track.draft ?? this.#text;
    this.#area.disabled = false;
    this.#changed();
  }

  // The text of `track` was not applied: txt2trk's run `failed` ({ messages,
  // at }): its messages stand above the text, and the text area selects what
  // stands where the module says the text is wrong (`at`, { line, column }),
  // where the text still shows it.
  markError(track, { messages, at }) {
    if (track !== this.#track) {
      return;
    }
    this.#error.textContent = new TextDecoder().decode(messages).trim();
    this.#error.hidden = false;
    if (at === undefined) {
      return;
    }
    const lines = this.#area.value.split('\n');
    const { line } = at;
    if (line > lines.length) {
      return;
    }
    // (The module counts the line's bytes of UTF-8; the text area, its
    // characters.)
    const bytes = new TextEncoder().encode(lines[line - 1]);
    const before = bytes.subarray(0, Math.max(0, at.column - 1));
    const column = new TextDecoder().decode(before).length + 1;
    const start = lines.slice(0, line - 1).reduce((sum, l) => sum + l.length + 1, 0) + column - 1;
    const word = /^\S*/.exec(this.#area.value.slice(start))[0];
    this.#area.focus();
    this.#area.setSelectionRange(start, start + word.length);
    // The line in sight: the text area scrolled to it.
    const lineHeight = this.#area.scrollHeight / Math.max(lines.length, 1);
    this.#area.scrollTop = Math.max(0, (line - 3) * lineHeight);
  }

  clear() {
    this.#error.hidden = true;
    this.#track = undefined;
    this.#text = '';
    this.#area.value = '';
    this.#area.disabled = true;
    this.#apply.disabled = true;
    this.#discard.disabled = true;
    this.#report.textContent = '';
    this.#state.textContent = '';
  }

  #changed() {
    const edited = this.#area.value !== this.#text;
    this.#apply.disabled = !edited;
    this.#discard.disabled = !edited;
    const own = this.#track?.text !== undefined ? 'Your text of the track' : 'The track as text';
    this.#state.textContent = (edited
      ? 'Edited, not applied: Apply makes the track from the text and converts it; Discard ' +
        'goes back to the track\'s text.'
      : `${own}.`) + (this.#note ? ` ${this.#note}` : '');
  }
}
