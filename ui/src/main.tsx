import { startInterface } from './boot';
import { captureLaunchToken } from './host/window_session';
import './styles/base.css';

// Before anything else, so that the token leaves the address bar at once.
captureLaunchToken();

const root = document.getElementById('app');
if (root !== null) void startInterface(root);
