import { render } from 'preact';
import { captureLaunchToken } from './host/window_session';
import { App } from './shell/app';
import './styles/base.css';

// Before anything else, so that the token leaves the address bar at once.
captureLaunchToken();

const root = document.getElementById('app');
if (root !== null) render(<App />, root);
