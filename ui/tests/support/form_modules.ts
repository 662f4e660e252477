import { servedModule } from './served_definitions';

// The modules form tests use, as the host serves them.
export const litigationFiles = servedModule('module1');
export const hearings = servedModule('module2');
export const feeAgreements = servedModule('module4');
export const deeds = servedModule('module5');
