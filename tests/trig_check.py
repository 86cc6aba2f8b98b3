#!/usr/bin/env python3
"""numbers::sin and numbers::cos against mpmath (Debian's python3-mpmath),
an independent reference: for every argument the result must be the double
nearest to the true value, worked out with 250 bits.

    trig_check.py TRIG_PROBE

The arguments: the turns of scene files (three decimals, halved as the glTF
export halves them), degrees turned into radians as the library's arcs are,
random doubles of every size below 2^30, arguments near multiples of pi / 2
(where the reduction cancels most), and a few fixed ones.
"""
import random
import struct
import subprocess
import sys

import mpmath

mpmath.mp.prec = 250
random.seed(20240522)

args = [0.5, 1.0, 2.0, 3.0, 2.0**-26, -2.0**-26, 2.0**-27, 1e-300, 1.5707963267948966,
        3.141592653589793, 2.0**30 - 2.0**-23, -(2.0**30 - 2.0**-23)]
pi = float(mpmath.pi)
for _ in range(20000):
    args.append(random.randint(-10**9, 10**9) / 1000)
    args.append(random.randint(-10**9, 10**9) / 1000 / 2)
    args.append(random.randint(-36 * 10**5, 36 * 10**5) / 100 * pi / 180)
    args.append(random.uniform(-2**30, 2**30))
    x = struct.unpack('<d', struct.pack('<Q', random.getrandbits(64)))[0]
    if x == x and abs(x) < 2**30:
        args.append(x)
for k in range(1, 20000):
    near = float(k * mpmath.pi / 2)
    args += [near, float.fromhex(near.hex()) * (1 + 2**-52)]

run = subprocess.run([sys.argv[1]], input=''.join(x.hex() + '\n' for x in args),
                     capture_output=True, text=True, check=True)
lines = run.stdout.splitlines()
assert len(lines) == len(args), (len(lines), len(args))
wrong = 0
for x, line in zip(args, lines):
    got_sin, got_cos = (float.fromhex(v) for v in line.split())
    exact = mpmath.mpf(x)
    want_sin, want_cos = float(mpmath.sin(exact)), float(mpmath.cos(exact))
    if (got_sin, got_cos) != (want_sin, want_cos):
        wrong += 1
        if wrong <= 10:
            print(f'{x.hex()}: sin {got_sin!r} (nearest {want_sin!r}), '
                  f'cos {got_cos!r} (nearest {want_cos!r})')
print(f'{len(args)} arguments, {wrong} results not the nearest double')
sys.exit(1 if wrong else 0)
