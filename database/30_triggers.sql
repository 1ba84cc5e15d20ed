-- Triggers of the cadastre database.
--
-- The key and stamp triggers of the keyed tables (<TABLE>_BI, <TABLE>_BU_CHK_DB,
-- <TABLE>_BD) are not written here: geolira-initdb generates them from the
-- rows of REPL_TABLES and the reference tables with a generator of their own
-- (src/dbinit/stamps.h describes them). Like those, CAD_ZU_AI does nothing in
-- the transaction of a load: the load marks its own transaction with the
-- context variable GEOLIRA_REPL_LOAD (USER_TRANSACTION), applies rows with the
-- stamps they came with and records their deletions itself. Every other
-- transaction is stamped as usual, and a load that dies leaves nothing
-- switched off.
-- Server-kept columns (FULL_CADNUM, CAD_RAION_NUM, FULL_NAME, TEXTNAME_U) are
-- maintained by separate triggers that stay active during a load.

set term ^ ;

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
   A plot has one whole part («Весь участок», type 1). A second one is
   refused, except in a load, which brings the rows its district holds. Two
   clerks adding one at once: the plot's row is locked first, so the second
   waits for the first and is then refused.
   ------------------------------------------------------------------------ */

create trigger ZU_PART_BIU_WHOLE for ZU_PART active before insert or update position 20 as
declare plot integer;
begin
  if (new.ZU_PART_TYPE_ID is distinct from 1) then exit;
  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;
  if (updating and old.ZU_PART_TYPE_ID = 1 and old.CAD_ZU_ID = new.CAD_ZU_ID) then exit;
  select ID from CAD_ZU where ID = new.CAD_ZU_ID with lock into :plot;
  if (exists(select 1 from ZU_PART
              where CAD_ZU_ID = new.CAD_ZU_ID and ZU_PART_TYPE_ID = 1 and ID is distinct from new.ID)) then
    exception E_ZU_PART_WHOLE;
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
