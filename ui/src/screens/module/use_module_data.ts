import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { lireModeleFormulaire, lireTable, onRecordsChanged } from '../../host/commands';
import type { FormModel, HostResult } from '../../host/types';
import { type ListRow, prepareRows } from '../../lib/search';

export type HostFailure = Extract<HostResult<unknown>, { ok: false }>;

export interface ModuleData {
  rows: ListRow[];
  loading: boolean;
  formModel: FormModel | null;
  // Reads the list again from the store, after a write.
  reload(): Promise<void>;
}

// The module's records and its form model for the currency in use, as the
// host reads them. `reportFailure` must keep its identity: the reads follow it.
export function useModuleData(
  moduleId: string,
  training: boolean,
  currency: string,
  reportFailure: (answer: HostFailure) => void,
): ModuleData {
  const [rows, setRows] = useState<ListRow[]>([]);
  const [loading, setLoading] = useState(true);
  const [formModel, setFormModel] = useState<FormModel | null>(null);

  // Only the latest read may fill the list: a slow answer to an earlier
  // read never overwrites a newer one.
  const readCount = useRef(0);
  const read = useCallback(async (quiet: boolean) => {
    const current = ++readCount.current;
    if (!quiet) setLoading(true);
    const answer = await lireTable(moduleId, training);
    if (current !== readCount.current) return;
    if (answer.ok) setRows(prepareRows(answer.resultat));
    else reportFailure(answer);
    setLoading(false);
  }, [moduleId, training, reportFailure]);
  const reload = useCallback(() => read(false), [read]);

  useEffect(() => {
    void reload();
    // A copy of the records arriving on its own refills the list in place.
    const unsubscribe = onRecordsChanged(() => void read(true));
    // Leaving the screen drops any answer still on its way.
    return () => {
      unsubscribe();
      readCount.current += 1;
    };
  }, [reload, read]);

  useEffect(() => {
    let current = true;
    void lireModeleFormulaire(moduleId, currency).then((answer) => {
      if (!current) return;
      if (answer.ok) setFormModel(answer.resultat);
      else reportFailure(answer);
    });
    return () => {
      current = false;
    };
  }, [moduleId, currency, reportFailure]);

  return { rows, loading, formModel, reload };
}
