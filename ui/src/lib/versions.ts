// Version numbers "major.minor.patch" compared as the host compares them
// (tests/vectors/versions.json holds the cases both run).

function parts(version: string): [number, number, number] {
  const bare = version.startsWith('v') || version.startsWith('V') ? version.slice(1) : version;
  const pieces = bare.split('.');
  const read = (index: number): number => {
    const piece = pieces[index] ?? '';
    return /^[0-9]+$/.test(piece) ? Number.parseInt(piece, 10) : 0;
  };
  return [read(0), read(1), read(2)];
}

// 1 when a is newer than b, -1 when older, 0 when equal: "2.10.0" is newer
// than "2.9.9", "v2.1" equals "2.1.0".
export function compareVersions(a: string, b: string): 1 | 0 | -1 {
  const left = parts(a);
  const right = parts(b);
  for (let index = 0; index < 3; index += 1) {
    const difference = (left[index] ?? 0) - (right[index] ?? 0);
    if (difference !== 0) return difference > 0 ? 1 : -1;
  }
  return 0;
}
