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

async function through(stream, bytes) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream))
    .arrayBuffer());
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
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) {
    bytes[i] = binary.charCodeAt(i);
  }
  return bytes;
}

// The deflated bytes `bytes` inflated, at most `limit` bytes of them (a
// RangeError past that). They go to the inflater a slice at a time, each
// slice's bytes counted before the next goes in: deflate makes at most
// about a thousand bytes of one, so no slice makes more than a megabyte, and
// a link that would inflate to gigabytes is refused after the first few
// slices past the limit, in tasks of a millisecond or so, instead of being
// inflated whole first.
const inflatedSlice = 1024;
async function inflateAtMost(bytes, limit) {
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  let refused = false;
  const writing = (async () => {
    for (let at = 0; at < bytes.length && !refused; at += inflatedSlice) {
      await writer.write(bytes.subarray(at, at + inflatedSlice));
    }
    if (!refused) {
      await writer.close();
    }
  })();
  // (A refusal ends the writing: its failure then says nothing new.)
  writing.catch(() => {});
  const parts = [];
  let length = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      length += value.length;
      if (length > limit) {
        throw new RangeError(`more than ${limit} bytes`);
      }
      parts.push(value);
    }
    await writing;
  } catch (error) {
    refused = true;
    await Promise.allSettled([reader.cancel(), writer.abort()]);
    throw error;
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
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
// A part after '#' longer than the longest link the page makes is refused
// before anything of it is read.
export async function trackOfFragment(hash) {
  if (hash.length > longestLink) {
    throw new Error(`This link is ${hash.length} characters long after its '#', more than the ` +
                    `${longestLink} of the longest link this page makes: it is not read`);
  }
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  if (!fragment.has('track')) {
    return undefined;
  }
  const name = fragment.get('name') || 'shared.trk';
  try {
    const bytes = await inflateAtMost(fromBase64url(fragment.get('track')), largestFile);
    return { name, bytes };
  } catch (error) {
    throw new Error(error instanceof RangeError
      ? `The track of this link is larger than ${largestFile} bytes, the most this page reads`
      : 'The track of this link cannot be read: the link is cut short or changed');
  }
}
