import type { Ref, TargetedInputEvent } from 'preact';
import { keepPinDigits, PIN_LENGTH } from './pin';

interface PinInputProps {
  id: string;
  value: string;
  onChange(pin: string): void;
  disabled?: boolean;
  readOnly?: boolean;
  invalid?: boolean;
  class?: string;
  describedBy?: string;
  inputRef?: Ref<HTMLInputElement>;
}

// A masked field that holds nothing but up to six digits. The filtered text is
// written back into the element at once: when the filter leaves the value
// unchanged (a letter typed after six digits), no re-render would fix it.
export function PinInput(props: PinInputProps) {
  const onInput = (event: TargetedInputEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    const digits = keepPinDigits(field.value);
    if (field.value !== digits) field.value = digits;
    props.onChange(digits);
  };
  return (
    <input
      id={props.id}
      class={props.class}
      type="password"
      inputMode="numeric"
      pattern="[0-9]*"
      autoComplete="off"
      maxLength={PIN_LENGTH}
      value={props.value}
      onInput={onInput}
      disabled={props.disabled}
      readOnly={props.readOnly}
      ref={props.inputRef}
      aria-invalid={props.invalid ? 'true' : undefined}
      aria-describedby={props.describedBy}
    />
  );
}
