import { type ComponentChild, h } from 'preact';
import type { RolePermissions } from '../../src/host/types';
import { type DrawerProps, ModulesDrawer, PlusDrawer } from '../../src/shell/drawers';
import { SideBar } from '../../src/shell/side_bar';
import { litigationFiles } from './form_modules';

type GoToScreen = DrawerProps['goToScreen'];
export type EntryPlace = (permissions: RolePermissions, go: GoToScreen) => ComponentChild;

// The side bar and both drawers, each drawn for a set of rights, with the
// label a screen's entry is expected to bear there.
export function screenEntryPlaces(
  ecran: DrawerProps['ecran'],
  labels: { sideBar: string; modules: string; plus: string },
  device: Pick<DrawerProps, 'secondaire' | 'rappelMiseAJour'> = {},
): [string, string, EntryPlace][] {
  const drawer = (permissions: RolePermissions, goToScreen: GoToScreen): DrawerProps => ({
    modules: [litigationFiles],
    ecran,
    moduleId: litigationFiles.id,
    theme: 'clair',
    permissions,
    onBack: () => undefined,
    onClose: () => undefined,
    goHome: () => undefined,
    goToScreen,
    openModule: () => undefined,
    toggleTheme: () => undefined,
    lock: () => undefined,
    ...device,
  });
  return [
    [
      'the side bar',
      labels.sideBar,
      (permissions, go) =>
        h(SideBar, {
          modules: [litigationFiles],
          ecran: 'accueil',
          moduleId: '',
          nomsCourts: false,
          permissions,
          goHome: () => undefined,
          goToScreen: go,
          openModule: () => undefined,
          ...device,
        }),
    ],
    ['the modules drawer', labels.modules, (permissions, go) => h(ModulesDrawer, drawer(permissions, go))],
    ['the "Plus" drawer', labels.plus, (permissions, go) => h(PlusDrawer, drawer(permissions, go))],
  ];
}
