// @vitest-environment happy-dom
import { h, render } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { useCloseOnOutsideClick } from '../src/form/outside_click';

function Panel() {
  const [open, setOpen] = useState(true);
  const wrapper = useRef<HTMLDivElement>(null);
  useCloseOnOutsideClick(open, wrapper, () => setOpen(false));
  return h('div', { ref: wrapper }, open ? h('button', { id: 'dedans' }, 'Dedans') : h('span', { id: 'ferme' }));
}

describe('a panel closed by a click outside', () => {
  const root = document.createElement('div');
  const outside = document.createElement('p');
  document.body.append(root, outside);
  afterEach(() => render(null, root));

  it('stays open on a click inside and closes on a click outside', async () => {
    await act(() => render(h(Panel, {}), root));
    await act(() => (root.querySelector('#dedans') as HTMLElement).click());
    expect(root.querySelector('#dedans')).not.toBeNull();
    await act(() => outside.click());
    expect(root.querySelector('#ferme')).not.toBeNull();
  });
});
