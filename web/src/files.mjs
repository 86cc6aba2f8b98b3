// Reading files: the tracks given by the file button, by dropping them on
// the page or by choosing a sample, kept in a list to switch between; and
// the element list and model library of the user's own, in place of the
// built-in ones.
//
// The moment a track is handed to the page (a file given, a sample chosen, a
// track of the list chosen) is the performance mark "trk2scene:track-given".
//
// Every file is read whole, as bytes, up to `largestFile`; a larger one is
// refused with a message that names the limit (the converter reads 1801 bytes
// of a track, but the text and the track the page gives back keep every
// byte).
import samples from 'trk2scene-samples';
import { TrackDocument } from './trackdocument.mjs';

export const largestFile = 16 * 1024 * 1024;

export class FileTooLarge extends Error {
  constructor(name, size) {
    super(`'${name}' is ${size} bytes; this page reads files of at most ${largestFile} bytes`);
  }
}

async function readBytes(file) {
  if (file.size > largestFile) {
    throw new FileTooLarge(file.name, file.size);
  }
  return new Uint8Array(await file.arrayBuffer());
}

function sampleBytes(name) {
  return Uint8Array.from(atob(samples[name]), (c) => c.charCodeAt(0));
}

// The tracks the page holds (each a TrackDocument, trackdocument.mjs), one
// of them current. Each is an object of its own that everything done to it
// refers to, whatever is current by then.
//
// `onSelect(track)` is called when another one becomes current;
// `onError(message)` when a file cannot be read. `context` is what a
// track's document needs to change (TrackDocument's).
export class TrackList {
  #list;
  #tracks = [];
  #current;
  #onSelect;
  #onError;
  #context;

  constructor({ input, list, sample, dropZone }, { onSelect, onError, context }) {
    this.#list = list;
    this.#context = context;
    this.#onSelect = onSelect;
    this.#onError = onError;
    input.addEventListener('change', () => {
      this.#add([...input.files]);
      input.value = '';
    });
    for (const name of Object.keys(samples)) {
      sample.add(new Option(name, name));
    }
    // A sample opens when it is chosen from the open list, or with Enter.
    // The arrow keys and letters on the closed list only move the choice
    // (a browser reports each of those moves as a change, which opened a
    // sample at each key); leaving the list drops a choice not opened.
    let browsing = false;
    const open = () => {
      browsing = false;
      if (sample.value !== '') {
        performance.mark('trk2scene:track-given');
        this.#addTracks([{ name: sample.value, bytes: sampleBytes(sample.value) }]);
        sample.value = '';
      }
    };
    sample.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        open();
      } else if (!e.altKey && (/^(Arrow|Page)|^(Home|End)$/.test(e.key) ||
                               (e.key.length === 1 && e.key !== ' '))) {
        browsing = true;
      }
    });
    sample.addEventListener('pointerdown', () => {
      browsing = false;
    });
    sample.addEventListener('change', () => {
      if (!browsing) {
        open();
      }
    });
    sample.addEventListener('blur', () => {
      browsing = false;
      sample.value = '';
    });
    dropZone.addEventListener('dragover', (e) => {
      if (e.dataTransfer?.types.includes('Files')) {
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
        dropZone.classList.add('dropping');
      }
    });
    dropZone.addEventListener('dragleave', (e) => {
      if (e.relatedTarget === null) {
        dropZone.classList.remove('dropping');
      }
    });
    dropZone.addEventListener('drop', (e) => {
      dropZone.classList.remove('dropping');
      if (e.dataTransfer?.files.length) {
        e.preventDefault();
        this.#add([...e.dataTransfer.files]);
      }
    });
  }

  get current() {
    return this.#current;
  }

  // Adds the tracks `tracks` ({ name, bytes } each) and makes the first one
  // current.
  add(tracks) {
    performance.mark('trk2scene:track-given');
    this.#addTracks(tracks);
  }

  // A name like `name` that no track of the list has: "new-track.trk",
  // "new-track-2.trk", ...
  freeName(name) {
    const taken = new Set(this.#tracks.map((t) => t.name));
    let free = name;
    for (let n = 2; taken.has(free); n++) {
      free = name.replace(/(\.trk)?$/, `-${n}$1`);
    }
    return free;
  }

  // Reads `files` (in the order given) and makes the first of them current.
  async #add(files) {
    performance.mark('trk2scene:track-given');
    const read = [];
    for (const file of files) {
      try {
        read.push({ name: file.name, bytes: await readBytes(file) });
      } catch (error) {
        this.#onError(error instanceof FileTooLarge ? error.message
                                                    : `'${file.name}' could not be read`);
      }
    }
    this.#addTracks(read);
  }

  #addTracks(tracks) {
    if (tracks.length === 0) {
      return;
    }
    const added = tracks.map((t) => {
      const track = new TrackDocument(t, this.#context);
      // The list names a track "(edited)" while it differs from the file.
      track.addEventListener('change', () => this.#render());
      return track;
    });
    this.#tracks.push(...added);
    this.#select(added[0]);
  }

  #select(track) {
    this.#current = track;
    this.#render();
    this.#onSelect(track);
  }

  #render() {
    this.#list.replaceChildren(...this.#tracks.map((track) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = track.edited ? `${track.name} (edited)` : track.name;
      button.title = `${track.name}, ${track.bytes.length} bytes`;
      button.setAttribute('aria-current', String(track === this.#current));
      button.addEventListener('click', () => {
        if (track !== this.#current) {
          performance.mark('trk2scene:track-given');
          this.#select(track);
        }
      });
      item.append(button);
      return item;
    }));
  }
}

// An element list or model library of the user's own: `bytes` is undefined
// while the built-in one is in use. `onChange()` is called after a change.
export class DataFile {
  bytes;

  constructor({ input, name, reset }, { onChange, onError }) {
    const builtIn = name.textContent;
    input.addEventListener('change', async () => {
      const file = input.files[0];
      input.value = '';
      if (!file) {
        return;
      }
      try {
        this.bytes = await readBytes(file);
      } catch (error) {
        onError(error instanceof FileTooLarge ? error.message : `'${file.name}' could not be read`);
        return;
      }
      name.textContent = file.name;
      reset.disabled = false;
      onChange();
    });
    reset.addEventListener('click', () => {
      this.bytes = undefined;
      name.textContent = builtIn;
      reset.disabled = true;
      onChange();
    });
  }
}
