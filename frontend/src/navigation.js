// Where the user is: the route (page, section, key, setup), the leave guard
// a view may set against losing unsaved work, and the setup steps that open
// a settings section and come back to the queue once the step is done.
import {useCallback, useEffect, useMemo, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {defaultSection, initialRoute, rememberRoute, setupStepDone, setupSteps} from './routes.js';

export function useNavigation(snapshot, pending, actionCompletion, blocked) {
  const [route, setRoute] = useState(() => initialRoute());
  const leaveGuard = useRef(null);
  const nextKey = useRef(route.key);
  const bump = () => (nextKey.current += 1);

  const requestLeave = useCallback((continuation) => {
    if (typeof leaveGuard.current === 'function') leaveGuard.current(continuation);
    else continuation();
  }, []);

  const navigate = useCallback((page, section) => {
    const chosen = section ?? defaultSection(page);
    requestLeave(() => {
      rememberRoute(page, chosen);
      setRoute({page, section: chosen, key: bump(), setup: null});
    });
  }, [requestLeave]);

  const steps = useMemo(() => setupSteps(snapshot), [snapshot]);

  const startSetup = useCallback((index) => {
    const step = steps[index];
    if (!step) return;
    setRoute({page: step.page, section: step.section, key: bump(), setup: {
      stepId: step.id, initiallyComplete: step.completed, sequence: actionCompletion?.sequence ?? 0,
      sampleJobId: snapshot.onboarding?.sample_job_id ?? null,
    }});
  }, [steps, actionCompletion, snapshot]);

  const cancelSetup = useCallback(() => setRoute((r) => (r.setup ? {...r, setup: null} : r)), []);

  // Back to the queue once the step of the setup is done.
  useEffect(() => {
    const setup = route.setup;
    if (!setup) return;
    const step = steps.find((s) => s.id === setup.stepId);
    if (!step) return;
    if (setup.initiallyComplete && !step.completed) {
      setRoute((r) => (r === route ? {...r, setup: {...setup, initiallyComplete: false}} : r));
    } else if (!blocked && pending.size === 0 && setupStepDone(step, setup, snapshot, actionCompletion)) {
      setRoute((r) => (r === route ? {page: 'inbox', section: 'voice', key: bump(), setup: null} : r));
    }
  }, [route, steps, snapshot, pending, actionCompletion, blocked]);

  return {route, navigate, startSetup, cancelSetup, leaveGuard, requestLeave, steps};
}
