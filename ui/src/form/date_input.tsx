import { useRef, useState } from 'preact/hooks';
import { checkDateOnLeave, checkDateWhileTyping, isoToBusinessDate, localBusinessDate, validateDate } from '../lib/dates';
import { useCalendarBack } from '../shell/calendar_back';
import { Icon } from '../shell/icon';
import { dateSegment, maskAtCaret } from './calendar';
import { CalendarPanel } from './calendar_panel';
import { DelayCalculator } from './delay_calculator';
import { useCloseOnOutsideClick } from './outside_click';

interface DateInputProps {
  id: string;
  value: string;
  // The field's label: it names the calendar button.
  label: string;
  required: boolean;
  // The message of the last save, shown while the input has none of its own.
  saveMessage: string | null;
  title: string;
  class: string;
  // The hint's id, for assistive technologies.
  describedBy: string;
  // A followed date: the delay calculator beside it, starting from this date.
  calculStart?: () => string;
  onChange(text: string): void;
}

const DOUBLE_TAP_MS = 320;
// The panel's width in the style sheet, to keep it inside the window.
const PANEL_WIDTH_PX = 304;

function selectSegment(input: HTMLInputElement): void {
  const [start, end] = dateSegment(input.selectionStart ?? 0);
  input.setSelectionRange(start, Math.min(end, input.value.length));
}

// JJ/MM/AAAA typed through a mask and checked as it is typed, or chosen in a
// calendar panel or the platform's own date picker.
export function DateInput(props: DateInputProps) {
  const [ownMessage, setOwnMessage] = useState<string | null>(null);
  const [focused, setFocused] = useState(false);
  const [open, setOpen] = useState(false);
  const [alignRight, setAlignRight] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const nativePicker = useRef<HTMLInputElement>(null);
  const lastTap = useRef(0);
  const message = ownMessage ?? props.saveMessage;
  const messageId = `${props.id}-message`;
  // While the input has the focus, the message that leaving it would show is
  // written under it as a muted guide, so that leaving turns it red in place
  // instead of moving what the pointer that takes the focus is about to click.
  const onLeave = focused ? checkDateOnLeave(props.value, props.required) : null;

  const close = () => setOpen(false);
  useCalendarBack(open, close);

  useCloseOnOutsideClick(open, wrapper, close);

  const write = (text: string, messageAfter: string | null) => {
    setOwnMessage(messageAfter);
    props.onChange(text);
  };

  const closeToButton = () => {
    setOpen(false);
    button.current?.focus();
  };

  const toggle = () => {
    if (!open) {
      const left = wrapper.current?.getBoundingClientRect().left ?? 0;
      setAlignRight(left + PANEL_WIDTH_PX > window.innerWidth - 8);
    }
    setOpen(!open);
  };

  const pick = (iso: string) => {
    const text = isoToBusinessDate(iso);
    write(text, checkDateOnLeave(text, props.required));
    closeToButton();
  };

  const openSystemPicker = () => {
    const picker = nativePicker.current;
    if (picker === null) return;
    const check = validateDate(props.value);
    picker.value = check.valid ? check.iso : '';
    if (typeof picker.showPicker === 'function') {
      try {
        picker.showPicker();
        return;
      } catch {
        // Refused (no user activation, or not supported for this input): focus instead.
      }
    }
    picker.focus();
    picker.click();
  };

  return (
    <div
      class="date-saisie"
      ref={wrapper}
      onKeyDown={(event) => {
        if (event.key === 'Escape' && open) {
          event.stopPropagation();
          closeToButton();
        }
      }}
    >
      <div class="date-ligne">
        <input
          id={props.id}
          type="text"
          inputMode="numeric"
          autoComplete="off"
          maxLength={10}
          placeholder="JJ/MM/AAAA"
          class={props.class}
          value={props.value}
          title={props.title}
          aria-describedby={message === null ? props.describedBy : `${props.describedBy} ${messageId}`}
          aria-invalid={message !== null}
          onInput={(event) => {
            const input = event.currentTarget;
            const masked = maskAtCaret(input.value, input.selectionStart ?? input.value.length);
            input.value = masked.text;
            input.setSelectionRange(masked.caret, masked.caret);
            write(masked.text, checkDateWhileTyping(masked.text, props.required));
          }}
          onFocus={() => setFocused(true)}
          onBlur={(event) => {
            setFocused(false);
            setOwnMessage(checkDateOnLeave(event.currentTarget.value, props.required));
          }}
          onDblClick={(event) => selectSegment(event.currentTarget)}
          onPointerUp={(event) => {
            if (event.pointerType !== 'touch') return;
            const input = event.currentTarget;
            if (event.timeStamp - lastTap.current < DOUBLE_TAP_MS) {
              lastTap.current = 0;
              // After the browser has placed the caret for this tap.
              window.setTimeout(() => selectSegment(input), 0);
            } else {
              lastTap.current = event.timeStamp;
            }
          }}
        />
        <button
          ref={button}
          type="button"
          class="date-bouton"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${props.label}`}
          aria-expanded={open}
          aria-haspopup="dialog"
          onClick={toggle}
        >
          <Icon name="calendrier" />
        </button>
      </div>
      {props.calculStart !== undefined && (
        <DelayCalculator
          id={props.id}
          label={props.label}
          start={props.calculStart}
          onApply={(text) => write(text, checkDateOnLeave(text, props.required))}
        />
      )}
      <input
        ref={nativePicker}
        type="date"
        class="visuellement-cache"
        tabIndex={-1}
        aria-hidden="true"
        onChange={(event) => {
          const iso = event.currentTarget.value;
          if (iso === '') return;
          const text = isoToBusinessDate(iso);
          write(text, checkDateOnLeave(text, props.required));
          setOpen(false);
        }}
      />
      {open && (
        <CalendarPanel
          label={props.label}
          value={props.value}
          alignRight={alignRight}
          onPick={pick}
          onToday={() => {
            write(localBusinessDate(new Date()), null);
            closeToButton();
          }}
          onSystem={openSystemPicker}
          onClose={closeToButton}
        />
      )}
      {(message !== null || onLeave !== null) && (
        <div class="date-message">
          {message !== null && (
            <p id={messageId} class="champ-erreur">
              {message}
            </p>
          )}
          {onLeave !== null &&
            (message === null ? (
              <p class="date-consigne" aria-hidden="true">
                {onLeave}
              </p>
            ) : (
              // Behind a message, the guide only keeps its room: its text is
              // drawn by the style sheet, so the page holds it once.
              <p class="date-consigne date-consigne-cachee" data-texte={onLeave} aria-hidden="true" />
            ))}
        </div>
      )}
    </div>
  );
}
