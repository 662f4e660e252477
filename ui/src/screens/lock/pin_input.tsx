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
  // Shown as typed, for codes that are no secret (an invitation code).
  visible?: boolean;
  placeholder?: string;
  inputRef?: Ref<HTMLInputElement>;
}

// A field, masked unless told otherwise, that holds nothing but up to six
// digits. The filtered text is written back into the element at once: when
// the filter leaves the value unchanged (a letter typed after six digits), no
// re-render would fix it.
export function PinInput(props: PinInputProps) {
  const onInput = (event: TargetedInputEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    const digits = keepPinDigits(field.value);
    if (field.value !== digits) field.value = digits;
    props.onChange(digits);
  };
  const attributes = {
    id: props.id,
    class: props.class,
    inputMode: 'numeric' as const,
    pattern: '[0-9]*',
    placeholder: props.placeholder,
    maxLength: PIN_LENGTH,
    value: props.value,
    onInput,
    disabled: props.disabled,
    readOnly: props.readOnly,
    ref: props.inputRef,
    'aria-invalid': props.invalid ? ('true' as const) : undefined,
    'aria-describedby': props.describedBy,
  };
  return props.visible ? (
    <input type="text" autoComplete="one-time-code" {...attributes} />
  ) : (
    <input type="password" autoComplete="off" {...attributes} />
  );
}
