// The text editor: the track as trk2txt writes it, in a text area; Apply
// hands the edited text on (the page runs txt2trk on it and converts the
// track it gives). What trk2txt reported about the track (the element codes
// the list lacks, the start elements) stands above the text.
//
// A text longer than `editableBytes` is not put into the text area, which
// would take the browser long to show; the page says so, and the text can
// still be downloaded.
export const editableBytes = 4 * 1024 * 1024;

export class Editor {
  #area;
  #apply;
  #state;
  #report;
  #shown = '';

  constructor({ area, apply, state, report }, onApply) {
    this.#area = area;
    this.#apply = apply;
    this.#state = state;
    this.#report = report;
    area.addEventListener('input', () => this.#changed());
    apply.addEventListener('click', () => onApply(area.value));
  }

  // Shows the text bytes `text` of a track and what trk2txt printed; `text`
  // is undefined where trk2txt wrote none (a file beyond its limit).
  show(text, messages) {
    this.#report.textContent = messages;
    if (text === undefined) {
      this.#shown = '';
      this.#area.value = '';
      this.#area.disabled = true;
      this.#apply.disabled = true;
      this.#state.textContent = 'trk2txt gave no text for this file; its message is below.';
      return;
    }
    if (text.length > editableBytes) {
      this.#shown = '';
      this.#area.value = '';
      this.#area.disabled = true;
      this.#apply.disabled = true;
      this.#state.textContent = `The text of this track is ${text.length} bytes, more than the ` +
        `${editableBytes} bytes this page edits; download it to edit it elsewhere.`;
      return;
    }
    this.#shown = new TextDecoder().decode(text);
    this.#area.value = this.#shown;
    this.#area.disabled = false;
    this.#changed();
  }

  clear() {
    this.#shown = '';
    this.#area.value = '';
    this.#area.disabled = true;
    this.#apply.disabled = true;
    this.#report.textContent = '';
    this.#state.textContent = '';
  }

  #changed() {
    const edited = this.#area.value !== this.#shown;
    this.#apply.disabled = !edited;
    this.#state.textContent = edited
      ? 'Edited: Apply makes the track from the text and converts it.'
      : 'The track as text.';
  }
}
