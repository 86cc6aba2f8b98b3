// A track as a link: the page's own address with the track in the part
// after '#', which browsers keep to themselves (it is in no request), so
// that opening the link opens the page with that track, on the reader's
// machine as any other track.
//
//   trk2scene.html#name=circuit.trk&track=<the file, deflated, in base64url>
//
// The file's bytes are carried as they are (the page reads nothing of
// them), deflated (RFC 1951, the browser's CompressionStream) and written in
// the URL-safe base64 alphabet without padding (RFC 4648, section 5).
import { largestFile } from './files.mjs';

// The longest link the page makes: browsers take links of a few megabytes
// at most, and a link is for pasting.
export const longestLink = 1_000_000;

export class LinkTooLong extends Error {}

async function through(stream, bytes, limit = Infinity) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) {
      break;
    }
    length += value.length;
    if (length > limit) {
      await reader.cancel();
      throw new RangeError(`more than ${limit} bytes`);
    }
    parts.push(value);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

function base64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) {
    throw new SyntaxError('not base64url');
  }
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The link to the page at `address` (its address without the part after
// '#') that carries the track `name` with `bytes`. Throws LinkTooLong past
// longestLink characters.
export async function linkFor(address, name, bytes) {
  const deflated = await through(new CompressionStream('deflate-raw'), bytes);
  const fragment = new URLSearchParams({ name, track: base64url(deflated) });
  const link = `${address}#${fragment}`;
  if (link.length > longestLink) {
    throw new LinkTooLong(`The link of this track would be ${link.length} characters, more ` +
                          `than the ${longestLink} a link of this page takes; download the ` +
                          'track instead.');
  }
  return link;
}

// The track that the part after '#' of an address carries, { name, bytes },
// or undefined where it carries none. Throws an Error that says why where it
// carries one that cannot be read.
export async function trackOfFragment(hash) {
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  if (!fragment.has('track')) {
    return undefined;
  }
  const name = fragment.get('name') || 'shared.trk';
  try {
    const bytes = await through(new DecompressionStream('deflate-raw'),
                                fromBase64url(fragment.get('track')), largestFile);
    return { name, bytes };
  } catch (error) {
    throw new Error(error instanceof RangeError
      ? `The track of this link is larger than ${largestFile} bytes, the most this page reads`
      : 'The track of this link cannot be read: the link is cut short or changed');
  }
}
