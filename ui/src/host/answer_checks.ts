// The checks host answers are read through: each answer type has one check,
// built from these, and an answer of another shape is refused, never cast.
// The shapes are those of tests/vectors/host_api.json, which the native tests
// hold the host's answers to.

import { isObject } from '../lib/objects';

export type Check<T> = (value: unknown) => value is T;

// Every member of T, optional ones included, with the check of its type.
export type Members<T> = { [K in keyof Required<T>]: Check<T[K]> };

// Names, labels, sentences and paths; anything longer is not one of ours.
const TEXT_LIMIT = 100_000;
// Images kept as data URLs in the settings (logo, signature, stamp).
const DATA_URL_LIMIT = 16 * 1024 * 1024;
// The largest lists the host answers (records of a module, dated items).
const LIST_LIMIT = 1_000_000;

export const boundedText =
  (limit: number): Check<string> =>
  (value): value is string =>
    typeof value === 'string' && value.length <= limit;

export const text = boundedText(TEXT_LIMIT);
export const dataUrl = boundedText(DATA_URL_LIMIT);
export const flag: Check<boolean> = (value): value is boolean => typeof value === 'boolean';
export const count: Check<number> = (value): value is number =>
  typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
export const decimal: Check<number> = (value): value is number => typeof value === 'number' && Number.isFinite(value);
export const isNull: Check<null> = (value): value is null => value === null;

export function matching(pattern: RegExp, limit = TEXT_LIMIT): Check<string> {
  return (value): value is string => typeof value === 'string' && value.length <= limit && pattern.test(value);
}

export function oneOf<const V extends string>(...values: V[]): Check<V> {
  return (value): value is V => values.some((allowed) => allowed === value);
}

export function optional<T>(check: Check<T>): Check<T | undefined> {
  return (value): value is T | undefined => value === undefined || check(value);
}

export function nullable<T>(check: Check<T>): Check<T | null> {
  return (value): value is T | null => value === null || check(value);
}

export function either<T extends unknown[]>(...checks: { [I in keyof T]: Check<T[I]> }): Check<T[number]> {
  return (value): value is T[number] => checks.some((check) => check(value));
}

// A list of at most `limit` items, or of exactly `size` when it is given.
export function listOf<T>(check: Check<T>, size?: number, limit = LIST_LIMIT): Check<T[]> {
  return (value): value is T[] =>
    Array.isArray(value) &&
    (size === undefined ? value.length <= limit : value.length === size) &&
    value.every(check);
}

// An object whose every member passes `check` (counts by module, fields by module).
export function recordOf<T>(check: Check<T>): Check<Record<string, T>> {
  return (value): value is Record<string, T> => isObject(value) && Object.values(value).every(check);
}

// An object with these members; others are let through unread.
export function shape<T extends object>(members: Members<T>): Check<T> {
  const checks: [string, Check<unknown>][] = Object.entries(members);
  return (value): value is T => isObject(value) && checks.every(([member, check]) => check(value[member]));
}
