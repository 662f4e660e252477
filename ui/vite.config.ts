import { existsSync } from 'node:fs';
import { defineConfig } from 'vitest/config';
import { mockHost } from './dev/mock_host.ts';

// Roboto comes from Debian's fonts-roboto-unhinted package at build time, so no
// font binary lives in the repository; Vite copies the files into dist/assets/.
const robotoCandidates = [
  '/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF',
  '/usr/share/fonts/truetype/roboto/unhinted',
  '/usr/share/fonts/truetype/roboto/hinted',
];

function robotoFolder(): string {
  const found = robotoCandidates.find((dir) => existsSync(`${dir}/Roboto-Regular.ttf`));
  if (found === undefined) {
    throw new Error(
      'Roboto introuvable : installez le paquet Debian fonts-roboto-unhinted (scripts/setup.sh).',
    );
  }
  return found;
}

export default defineConfig(({ mode }) => {
  const roboto = mode === 'test' ? '/nonexistent' : robotoFolder();
  return {
    base: './',
    plugins: mode === 'maquette' ? [mockHost()] : [],
    oxc: {
      jsx: { runtime: 'automatic', importSource: 'preact' },
    },
    resolve: {
      alias: { '@roboto': roboto },
    },
    server: {
      fs: { allow: ['.', roboto] },
    },
    build: {
      outDir: 'dist',
      assetsDir: 'assets',
      emptyOutDir: true,
      // Fonts and icons stay separate files: the host serves them from memory.
      assetsInlineLimit: 0,
    },
    test: {
      include: ['tests/**/*.test.ts', 'src/**/*.test.ts'],
      environment: 'node',
    },
  };
});
