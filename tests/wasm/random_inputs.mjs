// Seeded random inputs shared by the WebAssembly build's tests: tracks,
// element lists, model libraries and scene files, most of them sound, many
// of them broken in the ways the programs must report.

// A small, fast generator (mulberry32): the same seed gives the same inputs
// on every machine.
export function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n); // 0 .. n-1
  const pick = (list) => list[int(list.length)];
  const bytes = (n) => Uint8Array.from({ length: n }, () => int(256));
  return { next, int, pick, bytes };
}

const encoder = new TextEncoder();

// A track: usually 1801 bytes of codes the default list knows, sometimes any
// bytes, shorter or longer.
export function randomTrack(g) {
  const length = g.next() < 0.8 ? 1801 : g.int(2200);
  const known = [0, 0, 0, 0, 4, 5, 14, 15, 24, 25, 36, 37, 38, 39, 56, 57, 58, 59, 60, 70, 71,
    72, 73, 80, 81, 95, 96, 97, 98];
  const track = new Uint8Array(length);
  const wild = g.next() < 0.2;
  for (let i = 0; i < length; ++i) {
    if (wild) {
      track[i] = g.int(256);
    } else if (i < 900) {
      track[i] = g.next() < 0.9 ? g.pick(known) : g.int(256);
    } else {
      track[i] = g.next() < 0.9 ? g.int(19) : g.int(256);
    }
  }
  return track;
}

// An element list: definitions and extra entries with any codes, models,
// rotation keywords and turns (some beyond 2^31), now and then a token where
// another is due, a word too long, odd bytes or a cut-off end.
export function randomElementList(g) {
  const rotations = ['r', 'wr', 'hr', 'whr', 'R', 'Wr', 'WHR'];
  const models = [0, 5, 8, 8, 10, 11, 12, 17, 66, 74, 80, 89, 99, 118, 120, 121, 125, 131, 133,
    134, 200];
  const turns = () => String(g.next() < 0.9 ? g.int(8) : g.int(4294967296));
  const lines = [];
  const count = 1 + g.int(40);
  for (let i = 0; i < count; ++i) {
    const code = g.next() < 0.97 ? g.int(256) : 256 + g.int(5000);
    let line = `n ${code} t ${g.pick(models)} ${g.pick(rotations)} ${turns()}`;
    if (g.next() < 0.3) {
      line += ` t ${g.pick(models)} ${g.pick(rotations)} ${turns()}`;
    }
    lines.push(line);
  }
  if (g.next() < 0.25) {
    const at = g.int(lines.length);
    const spoilers = ['x', 'q 1', 't', 'n', '-1', '1.5', 'n 7 t', 'zz9', 'a'.repeat(32),
      '\u00e9', '\0', 'r 0', 'wr'];
    lines[at] = `${lines[at]} ${g.pick(spoilers)}`;
  }
  let text = lines.join(g.next() < 0.2 ? '\r\n' : '\n') + '\n';
  if (g.next() < 0.1) {
    text = text.slice(0, g.int(text.length));
  }
  return encoder.encode(text);
}

// A model library: ours, a piece of it, or any bytes (carriage returns and
// byte 26 included), which the converter copies under the text rules.
export function randomLibrary(g, ours) {
  const roll = g.next();
  if (roll < 0.7) {
    return ours;
  }
  if (roll < 0.85) {
    return ours.slice(0, g.int(ours.length));
  }
  return g.bytes(g.int(300));
}

// Any bytes as a scene file: random bytes, or a sound scene with a few bytes
// changed, cut short, or lines swapped.
export function randomScene(g, sound) {
  const roll = g.next();
  if (roll < 0.3 || sound.length === 0) {
    return g.bytes(g.int(400));
  }
  const scene = Uint8Array.from(sound);
  if (roll < 0.7) {
    const changes = 1 + g.int(5);
    for (let i = 0; i < changes; ++i) {
      scene[g.int(scene.length)] = g.pick([48 + g.int(10), 45, 46, 32, 10, 13, 101, g.int(256)]);
    }
    return scene;
  }
  return scene.slice(0, g.int(scene.length));
}
