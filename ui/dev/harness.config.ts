// `LEXORA_HOTE=http://127.0.0.1:<port> npx vite --config dev/harness.config.ts`
// serves the interface with the host API of a running `lexora --serve`, so
// that dev pages such as dev/formulaire.html talk to the real host.
import { type ConfigEnv, defineConfig, mergeConfig } from 'vite';
import base from '../vite.config.ts';

export default defineConfig((env: ConfigEnv) =>
  mergeConfig(base(env), {
    server: { proxy: { '/api': { target: process.env['LEXORA_HOTE'], changeOrigin: true } } },
  }),
);
