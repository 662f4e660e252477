import { render } from 'preact';
import { detectRole } from './secondary/role';
import { SecondaryApp } from './secondary/secondary_app';
import { App } from './shell/app';

// The role is decided once, before anything is shown: the principal's
// application, or a collaborator's device joined over the local network.
export async function startInterface(root: HTMLElement): Promise<void> {
  const role = await detectRole();
  render(role.secondaire ? <SecondaryApp detection={role} /> : <App />, root);
}
