// Downloads: each button saves one file the programs made, under the name
// the command line would have given it, exactly as the module returned it.
// The bytes go to the browser's download through an object URL that lives
// for the one click (no request leaves the page).
export class Downloads {
  #files = new Map();

  // `buttons` maps a kind of file to its button.
  constructor(buttons) {
    this.buttons = buttons;
    for (const [kind, button] of Object.entries(buttons)) {
      button.addEventListener('click', () => this.#save(kind));
    }
  }

  // Offers `bytes` as `name` for `kind`, or nothing when bytes is undefined.
  offer(kind, name, bytes, type = 'application/octet-stream') {
    if (bytes === undefined) {
      this.#files.delete(kind);
    } else {
      this.#files.set(kind, { name, bytes, type });
    }
    this.buttons[kind].disabled = bytes === undefined;
    this.buttons[kind].title = bytes === undefined ? '' : `${name}, ${bytes.length} bytes`;
  }

  clear() {
    for (const kind of Object.keys(this.buttons)) {
      this.offer(kind);
    }
  }

  #save(kind) {
    const file = this.#files.get(kind);
    if (file) {
      save(file.name, new Blob([file.bytes], { type: file.type }));
    }
  }
}

// Hands `blob` to the browser's download as `name`.
export function save(name, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
