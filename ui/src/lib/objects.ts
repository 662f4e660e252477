// JSON read from outside (host answers, team server bodies, local storage)
// is checked member by member; this is the first step of every such check.
export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
