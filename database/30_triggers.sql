-- Triggers of the cadastre database.
--
-- <TABLE>_BI        keys from the table's generator; an explicit key above the
--                   generator raises it, so the generator always holds the
--                   highest key issued. On replicated tables it also stamps
--                   DB_ID (own database number), CRT and UPD when not given.
-- <TABLE>_BU_CHK_DB stamps UPD and keeps DB_ID and CRT.
-- <TABLE>_BD        records the deletion in DEL_ROWS.
-- Both, and CAD_ZU_AI, do nothing in the transaction of a load: the load
-- marks its own transaction with the context variable GEOLIRA_REPL_LOAD
-- (USER_TRANSACTION), applies rows with the stamps they came with and records
-- their deletions itself. Every other transaction is stamped as usual, and a
-- load that dies leaves nothing switched off.
-- Server-kept columns (FULL_CADNUM, CAD_RAION_NUM, FULL_NAME, TEXTNAME_U) are
-- maintained by separate triggers that stay active during a load.

set term ^ ;

create trigger CAD_OBL_BI for CAD_OBL active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_CAD_OBL_ID;
  else if (new.ID > gen_id(GEN_CAD_OBL_ID, 0)) then
    n = gen_id(GEN_CAD_OBL_ID, new.ID - gen_id(GEN_CAD_OBL_ID, 0));
end^

create trigger ZU_PART_TYPE_BI for ZU_PART_TYPE active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_ZU_PART_TYPE_ID;
  else if (new.ID > gen_id(GEN_ZU_PART_TYPE_ID, 0)) then
    n = gen_id(GEN_ZU_PART_TYPE_ID, new.ID - gen_id(GEN_ZU_PART_TYPE_ID, 0));
end^

create trigger SUB_OPF_BI for SUB_OPF active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_SUB_OPF_ID;
  else if (new.ID > gen_id(GEN_SUB_OPF_ID, 0)) then
    n = gen_id(GEN_SUB_OPF_ID, new.ID - gen_id(GEN_SUB_OPF_ID, 0));
end^

create trigger UDDOC_TYPE_BI for UDDOC_TYPE active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_UDDOC_TYPE_ID;
  else if (new.ID > gen_id(GEN_UDDOC_TYPE_ID, 0)) then
    n = gen_id(GEN_UDDOC_TYPE_ID, new.ID - gen_id(GEN_UDDOC_TYPE_ID, 0));
end^

create trigger CAD_RAION_BI for CAD_RAION active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_CAD_RAION_ID;
  else if (new.ID > gen_id(GEN_CAD_RAION_ID, 0)) then
    n = gen_id(GEN_CAD_RAION_ID, new.ID - gen_id(GEN_CAD_RAION_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger CAD_RAION_BU_CHK_DB for CAD_RAION active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger CAD_RAION_BD for CAD_RAION active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('CAD_RAION', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger CAD_KV_BI for CAD_KV active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_CAD_KV_ID;
  else if (new.ID > gen_id(GEN_CAD_KV_ID, 0)) then
    n = gen_id(GEN_CAD_KV_ID, new.ID - gen_id(GEN_CAD_KV_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger CAD_KV_BU_CHK_DB for CAD_KV active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger CAD_KV_BD for CAD_KV active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('CAD_KV', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger ZU_CN_BI for ZU_CN active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_ZU_CN_ID;
  else if (new.ID > gen_id(GEN_ZU_CN_ID, 0)) then
    n = gen_id(GEN_ZU_CN_ID, new.ID - gen_id(GEN_ZU_CN_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger ZU_CN_BU_CHK_DB for ZU_CN active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger ZU_CN_BD for ZU_CN active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('ZU_CN', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger OBREM_BI for OBREM active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_OBREM_ID;
  else if (new.ID > gen_id(GEN_OBREM_ID, 0)) then
    n = gen_id(GEN_OBREM_ID, new.ID - gen_id(GEN_OBREM_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger OBREM_BU_CHK_DB for OBREM active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger OBREM_BD for OBREM active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('OBREM', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger ADR_OBJECT_BI for ADR_OBJECT active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_ADR_OBJECT_ID;
  else if (new.ID > gen_id(GEN_ADR_OBJECT_ID, 0)) then
    n = gen_id(GEN_ADR_OBJECT_ID, new.ID - gen_id(GEN_ADR_OBJECT_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.CRT is null) then new.CRT = current_timestamp;
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger ADR_OBJECT_BU_CHK_DB for ADR_OBJECT active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
  new.CRT = old.CRT;
end^

create trigger ADR_OBJECT_BD for ADR_OBJECT active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('ADR_OBJECT', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger UDDOC_ORG_BI for UDDOC_ORG active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_UDDOC_ORG_ID;
  else if (new.ID > gen_id(GEN_UDDOC_ORG_ID, 0)) then
    n = gen_id(GEN_UDDOC_ORG_ID, new.ID - gen_id(GEN_UDDOC_ORG_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger UDDOC_ORG_BU_CHK_DB for UDDOC_ORG active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger UDDOC_ORG_BD for UDDOC_ORG active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('UDDOC_ORG', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger DOC_UST_TYPE_BI for DOC_UST_TYPE active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_DOC_UST_TYPE_ID;
  else if (new.ID > gen_id(GEN_DOC_UST_TYPE_ID, 0)) then
    n = gen_id(GEN_DOC_UST_TYPE_ID, new.ID - gen_id(GEN_DOC_UST_TYPE_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger DOC_UST_TYPE_BU_CHK_DB for DOC_UST_TYPE active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger DOC_UST_TYPE_BD for DOC_UST_TYPE active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('DOC_UST_TYPE', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger DOC_UST_ORG_BI for DOC_UST_ORG active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_DOC_UST_ORG_ID;
  else if (new.ID > gen_id(GEN_DOC_UST_ORG_ID, 0)) then
    n = gen_id(GEN_DOC_UST_ORG_ID, new.ID - gen_id(GEN_DOC_UST_ORG_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger DOC_UST_ORG_BU_CHK_DB for DOC_UST_ORG active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger DOC_UST_ORG_BD for DOC_UST_ORG active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('DOC_UST_ORG', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger DOC_UD_TYPE_BI for DOC_UD_TYPE active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_DOC_UD_TYPE_ID;
  else if (new.ID > gen_id(GEN_DOC_UD_TYPE_ID, 0)) then
    n = gen_id(GEN_DOC_UD_TYPE_ID, new.ID - gen_id(GEN_DOC_UD_TYPE_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger DOC_UD_TYPE_BU_CHK_DB for DOC_UD_TYPE active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger DOC_UD_TYPE_BD for DOC_UD_TYPE active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('DOC_UD_TYPE', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger DOC_UD_ORG_BI for DOC_UD_ORG active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_DOC_UD_ORG_ID;
  else if (new.ID > gen_id(GEN_DOC_UD_ORG_ID, 0)) then
    n = gen_id(GEN_DOC_UD_ORG_ID, new.ID - gen_id(GEN_DOC_UD_ORG_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger DOC_UD_ORG_BU_CHK_DB for DOC_UD_ORG active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger DOC_UD_ORG_BD for DOC_UD_ORG active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('DOC_UD_ORG', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger SUBJECT_BI for SUBJECT active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_SUBJECT_ID;
  else if (new.ID > gen_id(GEN_SUBJECT_ID, 0)) then
    n = gen_id(GEN_SUBJECT_ID, new.ID - gen_id(GEN_SUBJECT_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger SUBJECT_BU_CHK_DB for SUBJECT active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger SUBJECT_BD for SUBJECT active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('SUBJECT', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger UDDOC_BI for UDDOC active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_UDDOC_ID;
  else if (new.ID > gen_id(GEN_UDDOC_ID, 0)) then
    n = gen_id(GEN_UDDOC_ID, new.ID - gen_id(GEN_UDDOC_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger UDDOC_BU_CHK_DB for UDDOC active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger UDDOC_BD for UDDOC active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('UDDOC', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger DOC_UST_BI for DOC_UST active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_DOC_UST_ID;
  else if (new.ID > gen_id(GEN_DOC_UST_ID, 0)) then
    n = gen_id(GEN_DOC_UST_ID, new.ID - gen_id(GEN_DOC_UST_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger DOC_UST_BU_CHK_DB for DOC_UST active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger DOC_UST_BD for DOC_UST active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('DOC_UST', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger DOC_UD_BI for DOC_UD active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_DOC_UD_ID;
  else if (new.ID > gen_id(GEN_DOC_UD_ID, 0)) then
    n = gen_id(GEN_DOC_UD_ID, new.ID - gen_id(GEN_DOC_UD_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger DOC_UD_BU_CHK_DB for DOC_UD active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger DOC_UD_BD for DOC_UD active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('DOC_UD', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger CAD_ZU_BI for CAD_ZU active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_CAD_ZU_ID;
  else if (new.ID > gen_id(GEN_CAD_ZU_ID, 0)) then
    n = gen_id(GEN_CAD_ZU_ID, new.ID - gen_id(GEN_CAD_ZU_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.CRT is null) then new.CRT = current_timestamp;
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger CAD_ZU_BU_CHK_DB for CAD_ZU active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
  new.CRT = old.CRT;
end^

create trigger CAD_ZU_BD for CAD_ZU active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('CAD_ZU', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger ZU_PART_BI for ZU_PART active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_ZU_PART_ID;
  else if (new.ID > gen_id(GEN_ZU_PART_ID, 0)) then
    n = gen_id(GEN_ZU_PART_ID, new.ID - gen_id(GEN_ZU_PART_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.CRT is null) then new.CRT = current_timestamp;
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger ZU_PART_BU_CHK_DB for ZU_PART active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
  new.CRT = old.CRT;
end^

create trigger ZU_PART_BD for ZU_PART active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('ZU_PART', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger ZU_UG_BI for ZU_UG active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_ZU_UG_ID;
  else if (new.ID > gen_id(GEN_ZU_UG_ID, 0)) then
    n = gen_id(GEN_ZU_UG_ID, new.ID - gen_id(GEN_ZU_UG_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.CRT is null) then new.CRT = current_timestamp;
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger ZU_UG_BU_CHK_DB for ZU_UG active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
  new.CRT = old.CRT;
end^

create trigger ZU_UG_BD for ZU_UG active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('ZU_UG', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger ZU_OBREM_BI for ZU_OBREM active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_ZU_OBREM_ID;
  else if (new.ID > gen_id(GEN_ZU_OBREM_ID, 0)) then
    n = gen_id(GEN_ZU_OBREM_ID, new.ID - gen_id(GEN_ZU_OBREM_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.CRT is null) then new.CRT = current_timestamp;
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger ZU_OBREM_BU_CHK_DB for ZU_OBREM active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
  new.CRT = old.CRT;
end^

create trigger ZU_OBREM_BD for ZU_OBREM active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('ZU_OBREM', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger CAD_ZU_PREDCN_BI for CAD_ZU_PREDCN active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_CAD_ZU_PREDCN_ID;
  else if (new.ID > gen_id(GEN_CAD_ZU_PREDCN_ID, 0)) then
    n = gen_id(GEN_CAD_ZU_PREDCN_ID, new.ID - gen_id(GEN_CAD_ZU_PREDCN_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger CAD_ZU_PREDCN_BU_CHK_DB for CAD_ZU_PREDCN active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
end^

create trigger CAD_ZU_PREDCN_BD for CAD_ZU_PREDCN active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('CAD_ZU_PREDCN', old.ID, current_timestamp, OWN_DB_NUM());
end^

create trigger PO_BI for PO active before insert position 0 as
declare n bigint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = next value for GEN_PO_ID;
  else if (new.ID > gen_id(GEN_PO_ID, 0)) then
    n = gen_id(GEN_PO_ID, new.ID - gen_id(GEN_PO_ID, 0));
  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();
  if (new.CRT is null) then new.CRT = current_timestamp;
  if (new.UPD is null) then new.UPD = current_timestamp;
end^

create trigger PO_BU_CHK_DB for PO active before update position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  new.UPD = current_timestamp;
  new.DB_ID = old.DB_ID;
  new.CRT = old.CRT;
end^

create trigger PO_BD for PO active before delete position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)
  values ('PO', old.ID, current_timestamp, OWN_DB_NUM());
end^

/* ------------------------------------------------------------------------
   Server-kept columns (active during a load as well)
   ------------------------------------------------------------------------ */

-- A new own number takes effect in this connection at once.
create trigger PARAMS_AIU for PARAMS active after insert or update position 0 as
declare dummy integer;
begin
  if (new.PAR_NAME = 'DB_NUM') then
    dummy = rdb$set_context('USER_SESSION', 'GEOLIRA_DB_NUM', null);
end^

-- FULL_CADNUM: region-district-quarter-plot, 15 characters (a three-digit
-- plot number leaves the last position blank); CAD_RAION_NUM: the district.
create trigger CAD_ZU_BIU_CADNUM for CAD_ZU active before insert or update position 10 as
declare kv varchar(10);
declare rn char(3);
begin
  select coalesce(o.CADNUM, (select CADNUM from CAD_OBL where ID = 1)) || '-' || r.CADNUM || '-' || k.CADNUM,
         r.CADNUM
    from CAD_KV k
    join CAD_RAION r on r.ID = k.CAD_RAION_ID
    left join CAD_OBL o on o.ID = r.CAD_OBL_ID
   where k.ID = new.CAD_KV_ID
    into :kv, :rn;
  if (row_count = 0) then
    exception E_CAD_KV_MISSING;
  new.FULL_CADNUM = kv || '-' || new.CADNUM;
  new.CAD_RAION_NUM = rn;
  if (new.SQ_POSTR is null) then new.SQ_POSTR = 0;
end^

-- A renumbered quarter renumbers its plots.
create trigger CAD_KV_AU_CADNUM for CAD_KV active after update position 10 as
begin
  if (new.CADNUM is distinct from old.CADNUM or new.CAD_RAION_ID is distinct from old.CAD_RAION_ID) then
    update CAD_ZU set CAD_KV_ID = CAD_KV_ID where CAD_KV_ID = new.ID;
end^

-- A renumbered district renumbers the plots of its quarters.
create trigger CAD_RAION_AU_CADNUM for CAD_RAION active after update position 10 as
declare kv integer;
begin
  if (new.CADNUM is distinct from old.CADNUM or new.CAD_OBL_ID is distinct from old.CAD_OBL_ID) then
    for select ID from CAD_KV where CAD_RAION_ID = new.ID into :kv do
      update CAD_ZU set CAD_KV_ID = CAD_KV_ID where CAD_KV_ID = :kv;
end^

-- A new region code renumbers every plot of the region.
create trigger CAD_OBL_AU_CADNUM for CAD_OBL active after update position 10 as
declare kv integer;
begin
  if (new.CADNUM is distinct from old.CADNUM) then
    for select k.ID from CAD_RAION r join CAD_KV k on k.CAD_RAION_ID = r.ID
         where r.CAD_OBL_ID = new.ID or (new.ID = 1 and r.CAD_OBL_ID is null)
        into :kv do
      update CAD_ZU set CAD_KV_ID = CAD_KV_ID where CAD_KV_ID = :kv;
end^

-- TEXTNAME_U and FULL_NAME of an address object. FULL_NAME joins the names
-- of the chain of parents from the top down with ", "; each name carries its
-- kind's abbreviation: directly before it when SHORT_POS is 0, else after a
-- blank. The root (ID 1) and a parent 0 or null end the chain. PARENT_ID
-- null is stored as 0 (the root's too), so that a loaded top-level object,
-- the root included, is recognised by its PARENT_ID 0.
create trigger ADR_OBJECT_BIU_NAME for ADR_OBJECT active before insert or update position 10 as
declare full_name varchar(8000);
declare lvl varchar(200);
declare pid integer;
declare depth integer = 0;
begin
  new.TEXTNAME_U = upper(new.TEXTNAME);
  if (new.PARENT_ID is null) then new.PARENT_ID = 0;
  if (new.ID = 1) then
  begin
    new.FULL_NAME = '';
    exit;
  end

  select case when coalesce(t.SHORT_POS, 0) = 0
              then coalesce(t.SHORTNAME, '') || new.TEXTNAME
              else new.TEXTNAME || trim(trailing from ' ' || coalesce(t.SHORTNAME, '')) end
    from ADR_OBJTYPE t where t.KLKOD = new.ADR_OBJTYPE_KLKOD
    into :full_name;
  full_name = coalesce(full_name, new.TEXTNAME);

  pid = new.PARENT_ID;
  while (pid <> 0 and pid <> 1 and depth < 100) do
  begin
    if (pid = new.ID) then
      exception E_ADR_CYCLE;
    lvl = null;
    select o.PARENT_ID,
           case when coalesce(t.SHORT_POS, 0) = 0
                then coalesce(t.SHORTNAME, '') || o.TEXTNAME
                else o.TEXTNAME || trim(trailing from ' ' || coalesce(t.SHORTNAME, '')) end
      from ADR_OBJECT o left join ADR_OBJTYPE t on t.KLKOD = o.ADR_OBJTYPE_KLKOD
     where o.ID = :pid
      into :pid, :lvl;
    if (row_count = 0) then
      leave;
    full_name = lvl || ', ' || full_name;
    pid = coalesce(pid, 0);
    depth = depth + 1;
  end
  new.FULL_NAME = left(full_name, 252);
end^

-- A renamed, re-kinded or moved object passes its new name to its subtree.
create trigger ADR_OBJECT_AU_NAME for ADR_OBJECT active after update position 10 as
begin
  if (new.FULL_NAME is distinct from old.FULL_NAME) then
    update ADR_OBJECT set PARENT_ID = PARENT_ID where PARENT_ID = new.ID and ID <> new.ID;
end^

-- A kind whose abbreviation changes renames its objects.
create trigger ADR_OBJTYPE_AU_NAME for ADR_OBJTYPE active after update position 10 as
begin
  if (new.SHORTNAME is distinct from old.SHORTNAME or new.SHORT_POS is distinct from old.SHORT_POS) then
    update ADR_OBJECT set ADR_OBJTYPE_KLKOD = ADR_OBJTYPE_KLKOD where ADR_OBJTYPE_KLKOD = new.KLKOD;
end^

-- The root can never be deleted; an object in use or with children is kept.
-- Active during a load as well.
create trigger ADR_OBJECT_BD_CHECK for ADR_OBJECT active before delete position 5 as
begin
  if (old.ID = 1) then
    exception E_ADR_ROOT;
  if (exists(select 1 from ADR_OBJECT where PARENT_ID = old.ID)) then
    exception E_ADR_HAS_CHILDREN;
  if (exists(select 1 from CAD_ZU where ADR_OBJECT_ID = old.ID)
      or exists(select 1 from SUBJECT where ADR_OBJECT_ID = old.ID)) then
    exception E_ADR_IN_USE;
end^

/* ------------------------------------------------------------------------
   A new plot gets one part covering the whole plot (not in a load, which
   brings the parts themselves)
   ------------------------------------------------------------------------ */

create trigger CAD_ZU_AI for CAD_ZU active after insert position 0 as
begin
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE)
  values (new.ID, 1, new.SQUARE);
end^

set term ; ^

commit;
