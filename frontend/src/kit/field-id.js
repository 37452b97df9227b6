// A page-unique id for a field's control, kept across its drawings.
import {useRef} from '../../vendor/htm/preact/standalone.mjs';

let fields = 0;
export const useFieldId = (prefix) => useRef(`${prefix}-${++fields}`).current;
