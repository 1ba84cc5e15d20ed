-- Server roles and their rights.
--
-- DB_VIEWER      reads every table and view, runs the text procedures.
-- DB_EDITOR      the viewer's rights and writing the register tables
--                (not the reference data).
-- DB_REPLICATOR  the editor's rights, writing the replication tables and
--                PARAMS. A load marks its own transaction for the triggers
--                (context variable GEOLIRA_REPL_LOAD) and alters nothing.
-- DB_MANAGER     everything.
-- Triggers get their own rights on what they write, so that a deletion or an
-- insert runs the same whatever role the user holds.

create role DB_MANAGER;
create role DB_EDITOR;
create role DB_REPLICATOR;
create role DB_VIEWER;
commit;

-- Reading
grant select on CAD_OBL to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on KZ_MAIN to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on KZ_SUB to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on UG to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on UG_VID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on UG_PODVID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on PR_PODVID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on ZU_PART_TYPE to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on SUB_OPF to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on UDDOC_TYPE to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on ADR_TYPE to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on ADR_OBJTYPE to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on PARAMS to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on DEL_ROWS to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on REPL_KEYS_TRANSL to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on REPL_LOADED to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on REPL_LOADED_RUNS to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on REPL_TABLES to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on REPL_CONFLICTS to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on REPL_SENDERS to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on REPL_DELETED to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on CAD_RAION to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on CAD_KV to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on ZU_CN to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on OBREM to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on ADR_OBJECT to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on UDDOC_ORG to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on DOC_UST_TYPE to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on DOC_UST_ORG to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on DOC_UD_TYPE to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on DOC_UD_ORG to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on SUBJECT to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on UDDOC to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on DOC_UST to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on DOC_UD to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on CAD_ZU to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on ZU_PART to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on ZU_UG to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on ZU_OBREM to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on CAD_ZU_PREDCN to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on PO to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on VCAD_KV_NOM to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on VCAD_ZU_NOM to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on SUB_NAME to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on V_DOC_UST to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;
grant select on V_DOC_UD to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR;

-- Procedures and functions
grant execute on procedure MY_DB_NUM to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure TEXT_OF_UDDOC to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure TEXT_OF_OBREM to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure TEXT_OF_PREDCN to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure GET_KZ_TEXT to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on function OWN_DB_NUM to public;
grant execute on function DATE_TEXT to public;

-- Exceptions raised by the triggers, whoever runs them
grant usage on exception E_ADR_ROOT to public;
grant usage on exception E_ADR_HAS_CHILDREN to public;
grant usage on exception E_ADR_IN_USE to public;
grant usage on exception E_ADR_CYCLE to public;
grant usage on exception E_CAD_KV_MISSING to public;
grant usage on exception E_ZU_PART_WHOLE to public;

-- Generators: reading the current value (recent rows) and drawing keys
grant usage on sequence GEN_CAD_OBL_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_ZU_PART_TYPE_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_SUB_OPF_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_UDDOC_TYPE_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_CAD_RAION_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_CAD_KV_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_ZU_CN_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_OBREM_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_ADR_OBJECT_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_UDDOC_ORG_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_DOC_UST_TYPE_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_DOC_UST_ORG_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_DOC_UD_TYPE_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_DOC_UD_ORG_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_SUBJECT_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_UDDOC_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_DOC_UST_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_DOC_UD_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_CAD_ZU_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_ZU_PART_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_ZU_UG_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_ZU_OBREM_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_CAD_ZU_PREDCN_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant usage on sequence GEN_PO_ID to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;

-- Writing the registers
grant insert, update, delete on CAD_RAION to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on CAD_KV to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on ZU_CN to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on OBREM to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on ADR_OBJECT to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on UDDOC_ORG to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on DOC_UST_TYPE to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on DOC_UST_ORG to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on DOC_UD_TYPE to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on DOC_UD_ORG to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on SUBJECT to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on UDDOC to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on DOC_UST to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on DOC_UD to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on CAD_ZU to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on ZU_PART to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on ZU_UG to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on ZU_OBREM to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on CAD_ZU_PREDCN to role DB_EDITOR, role DB_REPLICATOR;
grant insert, update, delete on PO to role DB_EDITOR, role DB_REPLICATOR;

-- Replication
grant insert, update, delete on REPL_KEYS_TRANSL to role DB_REPLICATOR;
grant insert, update, delete on DEL_ROWS to role DB_REPLICATOR;
grant insert, update, delete on REPL_LOADED to role DB_REPLICATOR;
grant insert, update, delete on REPL_LOADED_RUNS to role DB_REPLICATOR;
grant insert, update on PARAMS to role DB_REPLICATOR;
grant insert, update, delete on REPL_CONFLICTS to role DB_REPLICATOR;
grant insert, update, delete on REPL_SENDERS to role DB_REPLICATOR;
grant insert, update, delete on REPL_DELETED to role DB_REPLICATOR;
grant usage on sequence GEN_REPL_CONFLICTS_ID to role DB_REPLICATOR, role DB_MANAGER;

-- Manager
grant all on CAD_OBL to role DB_MANAGER;
grant all on KZ_MAIN to role DB_MANAGER;
grant all on KZ_SUB to role DB_MANAGER;
grant all on UG to role DB_MANAGER;
grant all on UG_VID to role DB_MANAGER;
grant all on UG_PODVID to role DB_MANAGER;
grant all on PR_PODVID to role DB_MANAGER;
grant all on ZU_PART_TYPE to role DB_MANAGER;
grant all on SUB_OPF to role DB_MANAGER;
grant all on UDDOC_TYPE to role DB_MANAGER;
grant all on ADR_TYPE to role DB_MANAGER;
grant all on ADR_OBJTYPE to role DB_MANAGER;
grant all on PARAMS to role DB_MANAGER;
grant all on DEL_ROWS to role DB_MANAGER;
grant all on REPL_KEYS_TRANSL to role DB_MANAGER;
grant all on REPL_LOADED to role DB_MANAGER;
grant all on REPL_LOADED_RUNS to role DB_MANAGER;
grant all on REPL_TABLES to role DB_MANAGER;
grant all on REPL_CONFLICTS to role DB_MANAGER;
grant all on REPL_SENDERS to role DB_MANAGER;
grant all on REPL_DELETED to role DB_MANAGER;
grant all on CAD_RAION to role DB_MANAGER;
grant all on CAD_KV to role DB_MANAGER;
grant all on ZU_CN to role DB_MANAGER;
grant all on OBREM to role DB_MANAGER;
grant all on ADR_OBJECT to role DB_MANAGER;
grant all on UDDOC_ORG to role DB_MANAGER;
grant all on DOC_UST_TYPE to role DB_MANAGER;
grant all on DOC_UST_ORG to role DB_MANAGER;
grant all on DOC_UD_TYPE to role DB_MANAGER;
grant all on DOC_UD_ORG to role DB_MANAGER;
grant all on SUBJECT to role DB_MANAGER;
grant all on UDDOC to role DB_MANAGER;
grant all on DOC_UST to role DB_MANAGER;
grant all on DOC_UD to role DB_MANAGER;
grant all on CAD_ZU to role DB_MANAGER;
grant all on ZU_PART to role DB_MANAGER;
grant all on ZU_UG to role DB_MANAGER;
grant all on ZU_OBREM to role DB_MANAGER;
grant all on CAD_ZU_PREDCN to role DB_MANAGER;
grant all on PO to role DB_MANAGER;
grant select on VCAD_KV_NOM to role DB_MANAGER;
grant select on VCAD_ZU_NOM to role DB_MANAGER;
grant select on SUB_NAME to role DB_MANAGER;
grant select on V_DOC_UST to role DB_MANAGER;
grant select on V_DOC_UD to role DB_MANAGER;
grant alter any table to role DB_MANAGER;

-- Rights of the triggers and functions themselves
grant select on PARAMS to function OWN_DB_NUM;
grant select on PARAMS to procedure MY_DB_NUM;

commit;
