import { useState } from 'preact/hooks';
import { numberInputDisplay } from '../lib/amounts';
import { type NumberValue, typedNumber } from './number_entry';

interface NumberInputProps {
  id: string;
  value: unknown;
  placeholder: string;
  title: string;
  class: string;
  describedBy: string;
  invalid: boolean;
  onChange(value: NumberValue): void;
}

// An amount or whole number: grouped by three while it rests, the raw value
// while it has the focus, read again at every keystroke.
export function NumberInput(props: NumberInputProps) {
  const [focused, setFocused] = useState(false);
  // The text kept while typing leaves the value unchanged; null shows the value.
  const [kept, setKept] = useState<string | null>(null);
  const shown = focused ? (kept ?? numberInputDisplay(props.value, true)) : numberInputDisplay(props.value, false);
  return (
    <input
      id={props.id}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      class={props.class}
      value={shown}
      placeholder={props.placeholder}
      title={props.title}
      aria-describedby={props.describedBy}
      aria-invalid={props.invalid}
      onFocus={() => {
        setKept(null);
        setFocused(true);
      }}
      onBlur={() => {
        setKept(null);
        setFocused(false);
      }}
      onInput={(event) => {
        const next = typedNumber(event.currentTarget.value, props.value);
        setKept(next.shown);
        props.onChange(next.value);
      }}
    />
  );
}
