-- The period forms 26, 27, 28, 68, 69, 70, 71, 72 as the program runs them
-- (REP_FORM_NN): computed from the registration facts (REP_FACT,
-- 65_facts.sql), one row per registration or ending with every dimension a
-- form groups by, so that a form reads one narrow table instead of joining
-- holdings, documents, parts, plots and quarters row by row. They return the
-- same rows as the reference procedures REP_REF_FORM_NN of 70_reports.sql
-- (the rules of the period, the districts and the rows are described there
-- and in docs/reports.md).
--
-- A form reads the facts of its period through the date index: a month reads
-- that month's facts, a wide period all of them in the order of the table.
-- The holder's kind (SUB_OPF, a few dozen rows) is joined by hash ("+ 0" on
-- both sides), read once per run.

set term ^ ;

-- Form 26: rights registered and ended in the period by land category.
create or alter procedure REP_FORM_26 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
returns (
  KLKOD varchar(14),
  TEXTNAME varchar(252),
  PLOTS integer,
  HOLDINGS integer,
  AREA_HA numeric(18,4),
  OWN_HA numeric(18,4),
  PRIVATE_HA numeric(18,4),
  STATE_HA numeric(18,4),
  USE_HA numeric(18,4),
  TEMP_HA numeric(18,4),
  ANNULLED integer)
as
declare ds date;
declare de date;
declare all_r smallint;
declare ids varchar(8000);
declare rows_ integer = 0;
declare t_plots integer = 0;
declare t_holdings integer = 0;
declare t_area_ha numeric(18,4) = 0;
declare t_own_ha numeric(18,4) = 0;
declare t_private_ha numeric(18,4) = 0;
declare t_state_ha numeric(18,4) = 0;
declare t_use_ha numeric(18,4) = 0;
declare t_temp_ha numeric(18,4) = 0;
declare t_annulled integer = 0;
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  for with ev as (
      select f.REG, f.PART_ID, f.PSQ, f.ZID, f.CAT, f.PR
        from REP_FACT f
       where f.DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || f.RID || ','))),
    pp as (
      select CAT, PART_ID, ZID, PSQ, max(REG) HAS_REG, sum(REG) N_REG, sum(1 - REG) N_ANN,
             max(iif(REG = 1 and PR starting with '01', 1, 0)) F_OWN,
             max(iif(REG = 1 and PR starting with '01002', 1, 0)) F_PRIV,
             max(iif(REG = 1 and PR starting with '01001', 1, 0)) F_STATE,
             max(iif(REG = 1 and PR starting with '02', 1, 0)) F_USE,
             max(iif(REG = 1 and PR starting with '02002', 1, 0)) F_TEMP
        from ev group by CAT, PART_ID, ZID, PSQ),
    g as (
      select CAT, count(distinct iif(HAS_REG = 1, ZID, null)) PLOTS, sum(N_REG) HOLDINGS,
             cast(coalesce(sum(PSQ * HAS_REG), 0) as numeric(18,4)) / 10000 AREA_HA,
             cast(coalesce(sum(PSQ * F_OWN), 0) as numeric(18,4)) / 10000 OWN_HA,
             cast(coalesce(sum(PSQ * F_PRIV), 0) as numeric(18,4)) / 10000 PRIVATE_HA,
             cast(coalesce(sum(PSQ * F_STATE), 0) as numeric(18,4)) / 10000 STATE_HA,
             cast(coalesce(sum(PSQ * F_USE), 0) as numeric(18,4)) / 10000 USE_HA,
             cast(coalesce(sum(PSQ * F_TEMP), 0) as numeric(18,4)) / 10000 TEMP_HA, sum(N_ANN) ANNULLED
        from pp group by CAT)
    select m.KLKOD, m.TEXTNAME, g.PLOTS, g.HOLDINGS, g.AREA_HA, g.OWN_HA, g.PRIVATE_HA, g.STATE_HA,
           g.USE_HA, g.TEMP_HA, g.ANNULLED
      from g join KZ_MAIN m on m.KLKOD = g.CAT
     order by m.KLKOD
      into :KLKOD, :TEXTNAME, :PLOTS, :HOLDINGS, :AREA_HA, :OWN_HA, :PRIVATE_HA, :STATE_HA, :USE_HA, :TEMP_HA, :ANNULLED do
  begin
    rows_ = rows_ + 1;
    t_plots = t_plots + PLOTS;
    t_holdings = t_holdings + HOLDINGS;
    t_area_ha = t_area_ha + AREA_HA;
    t_own_ha = t_own_ha + OWN_HA;
    t_private_ha = t_private_ha + PRIVATE_HA;
    t_state_ha = t_state_ha + STATE_HA;
    t_use_ha = t_use_ha + USE_HA;
    t_temp_ha = t_temp_ha + TEMP_HA;
    t_annulled = t_annulled + ANNULLED;
    suspend;
  end

  if (rows_ > 0) then
  begin
    KLKOD = null;
    TEXTNAME = 'Итого';
    PLOTS = t_plots;
    HOLDINGS = t_holdings;
    AREA_HA = t_area_ha;
    OWN_HA = t_own_ha;
    PRIVATE_HA = t_private_ha;
    STATE_HA = t_state_ha;
    USE_HA = t_use_ha;
    TEMP_HA = t_temp_ha;
    ANNULLED = t_annulled;
    suspend;
  end
end^

-- Form 27: rights registered in the period by right subtype and kind of holder.
create or alter procedure REP_FORM_27 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
returns (
  KLKOD varchar(14),
  TEXTNAME varchar(252),
  HOLDINGS integer,
  PLOTS integer,
  AREA_HA numeric(18,4),
  FIZ_HOLDINGS integer,
  FIZ_HA numeric(18,4),
  NONSTATE_HOLDINGS integer,
  NONSTATE_HA numeric(18,4),
  STATE_HOLDINGS integer,
  STATE_HA numeric(18,4))
as
declare ds date;
declare de date;
declare all_r smallint;
declare ids varchar(8000);
declare rows_ integer = 0;
declare t_holdings integer = 0;
declare t_plots integer = 0;
declare t_area_ha numeric(18,4) = 0;
declare t_fiz_holdings integer = 0;
declare t_fiz_ha numeric(18,4) = 0;
declare t_nonstate_holdings integer = 0;
declare t_nonstate_ha numeric(18,4) = 0;
declare t_state_holdings integer = 0;
declare t_state_ha numeric(18,4) = 0;
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  for with ev as (
      select 1 REG, f.PART_ID, f.PSQ, f.ZID, f.PR, o.FIZ, o.GOS
        from REP_FACT f
        join SUB_OPF o on o.ID + 0 = f.OPF + 0
       where f.DATAV between :ds and :de and f.REG = 1
        and (:all_r = 1 or :ids containing (',' || f.RID || ','))),
    pp as (
      select PR, PART_ID, ZID, PSQ, count(*) N,
             sum(iif(FIZ = 1, 1, 0)) N_FIZ, sum(iif(FIZ = 0 and GOS = 0, 1, 0)) N_NONSTATE,
             sum(iif(FIZ = 0 and GOS = 1, 1, 0)) N_STATE,
             max(iif(FIZ = 1, 1, 0)) F_FIZ, max(iif(FIZ = 0 and GOS = 0, 1, 0)) F_NONSTATE,
             max(iif(FIZ = 0 and GOS = 1, 1, 0)) F_STATE
        from ev group by PR, PART_ID, ZID, PSQ),
    g as (
      select PR, sum(N) HOLDINGS, count(distinct ZID) PLOTS, cast(coalesce(sum(PSQ), 0) as numeric(18,4)) / 10000 AREA_HA,
             sum(N_FIZ) FIZ_HOLDINGS, cast(coalesce(sum(PSQ * F_FIZ), 0) as numeric(18,4)) / 10000 FIZ_HA,
             sum(N_NONSTATE) NONSTATE_HOLDINGS, cast(coalesce(sum(PSQ * F_NONSTATE), 0) as numeric(18,4)) / 10000 NONSTATE_HA,
             sum(N_STATE) STATE_HOLDINGS, cast(coalesce(sum(PSQ * F_STATE), 0) as numeric(18,4)) / 10000 STATE_HA
        from pp group by PR)
    select r.KLKOD, r.TEXTNAME, g.HOLDINGS, g.PLOTS, g.AREA_HA, g.FIZ_HOLDINGS, g.FIZ_HA,
           g.NONSTATE_HOLDINGS, g.NONSTATE_HA, g.STATE_HOLDINGS, g.STATE_HA
      from g join PR_PODVID r on r.KLKOD = g.PR
     order by r.KLKOD
      into :KLKOD, :TEXTNAME, :HOLDINGS, :PLOTS, :AREA_HA, :FIZ_HOLDINGS, :FIZ_HA, :NONSTATE_HOLDINGS, :NONSTATE_HA, :STATE_HOLDINGS, :STATE_HA do
  begin
    rows_ = rows_ + 1;
    t_holdings = t_holdings + HOLDINGS;
    t_plots = t_plots + PLOTS;
    t_area_ha = t_area_ha + AREA_HA;
    t_fiz_holdings = t_fiz_holdings + FIZ_HOLDINGS;
    t_fiz_ha = t_fiz_ha + FIZ_HA;
    t_nonstate_holdings = t_nonstate_holdings + NONSTATE_HOLDINGS;
    t_nonstate_ha = t_nonstate_ha + NONSTATE_HA;
    t_state_holdings = t_state_holdings + STATE_HOLDINGS;
    t_state_ha = t_state_ha + STATE_HA;
    suspend;
  end

  if (rows_ > 0) then
  begin
    KLKOD = null;
    TEXTNAME = 'Итого';
    HOLDINGS = t_holdings;
    PLOTS = t_plots;
    AREA_HA = t_area_ha;
    FIZ_HOLDINGS = t_fiz_holdings;
    FIZ_HA = t_fiz_ha;
    NONSTATE_HOLDINGS = t_nonstate_holdings;
    NONSTATE_HA = t_nonstate_ha;
    STATE_HOLDINGS = t_state_holdings;
    STATE_HA = t_state_ha;
    suspend;
  end
end^

-- Form 28: rights registered and ended in the period by cadastral district.
create or alter procedure REP_FORM_28 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
returns (
  KLKOD varchar(14),
  TEXTNAME varchar(252),
  PLOTS integer,
  HOLDINGS integer,
  AREA_HA numeric(18,4),
  OWN_HOLDINGS integer,
  OWN_HA numeric(18,4),
  USE_HOLDINGS integer,
  USE_HA numeric(18,4),
  TEMP_HA numeric(18,4),
  ANNULLED integer)
as
declare ds date;
declare de date;
declare all_r smallint;
declare ids varchar(8000);
declare rows_ integer = 0;
declare t_plots integer = 0;
declare t_holdings integer = 0;
declare t_area_ha numeric(18,4) = 0;
declare t_own_holdings integer = 0;
declare t_own_ha numeric(18,4) = 0;
declare t_use_holdings integer = 0;
declare t_use_ha numeric(18,4) = 0;
declare t_temp_ha numeric(18,4) = 0;
declare t_annulled integer = 0;
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  for with ev as (
      select f.REG, f.PART_ID, f.PSQ, f.ZID, f.PR, f.RID
        from REP_FACT f
       where f.DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || f.RID || ','))),
    pp as (
      select RID, PART_ID, ZID, PSQ, max(REG) HAS_REG, sum(REG) N_REG, sum(1 - REG) N_ANN,
             sum(iif(REG = 1 and PR starting with '01', 1, 0)) N_OWN,
             sum(iif(REG = 1 and PR starting with '02', 1, 0)) N_USE,
             max(iif(REG = 1 and PR starting with '01', 1, 0)) F_OWN,
             max(iif(REG = 1 and PR starting with '02', 1, 0)) F_USE,
             max(iif(REG = 1 and PR starting with '02002', 1, 0)) F_TEMP
        from ev group by RID, PART_ID, ZID, PSQ),
    g as (
      select RID, count(distinct iif(HAS_REG = 1, ZID, null)) PLOTS, sum(N_REG) HOLDINGS,
             cast(coalesce(sum(PSQ * HAS_REG), 0) as numeric(18,4)) / 10000 AREA_HA,
             sum(N_OWN) OWN_HOLDINGS, cast(coalesce(sum(PSQ * F_OWN), 0) as numeric(18,4)) / 10000 OWN_HA,
             sum(N_USE) USE_HOLDINGS, cast(coalesce(sum(PSQ * F_USE), 0) as numeric(18,4)) / 10000 USE_HA,
             cast(coalesce(sum(PSQ * F_TEMP), 0) as numeric(18,4)) / 10000 TEMP_HA, sum(N_ANN) ANNULLED
        from pp group by RID)
    select r.CADNUM, r.TEXTNAME, g.PLOTS, g.HOLDINGS, g.AREA_HA, g.OWN_HOLDINGS, g.OWN_HA,
           g.USE_HOLDINGS, g.USE_HA, g.TEMP_HA, g.ANNULLED
      from g join CAD_RAION r on r.ID = g.RID
     order by r.CADNUM, r.ID
      into :KLKOD, :TEXTNAME, :PLOTS, :HOLDINGS, :AREA_HA, :OWN_HOLDINGS, :OWN_HA, :USE_HOLDINGS, :USE_HA, :TEMP_HA, :ANNULLED do
  begin
    rows_ = rows_ + 1;
    t_plots = t_plots + PLOTS;
    t_holdings = t_holdings + HOLDINGS;
    t_area_ha = t_area_ha + AREA_HA;
    t_own_holdings = t_own_holdings + OWN_HOLDINGS;
    t_own_ha = t_own_ha + OWN_HA;
    t_use_holdings = t_use_holdings + USE_HOLDINGS;
    t_use_ha = t_use_ha + USE_HA;
    t_temp_ha = t_temp_ha + TEMP_HA;
    t_annulled = t_annulled + ANNULLED;
    suspend;
  end

  if (rows_ > 0) then
  begin
    KLKOD = null;
    TEXTNAME = 'Итого';
    PLOTS = t_plots;
    HOLDINGS = t_holdings;
    AREA_HA = t_area_ha;
    OWN_HOLDINGS = t_own_holdings;
    OWN_HA = t_own_ha;
    USE_HOLDINGS = t_use_holdings;
    USE_HA = t_use_ha;
    TEMP_HA = t_temp_ha;
    ANNULLED = t_annulled;
    suspend;
  end
end^

-- Form 68: rights registered and ended in the period by organisational-legal
-- form of the holder (natural persons first, then state, then other forms).
create or alter procedure REP_FORM_68 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
returns (
  SHORTNAME varchar(50),
  TEXTNAME varchar(252),
  HOLDER_KIND varchar(30),
  SUBJECTS integer,
  HOLDINGS integer,
  PLOTS integer,
  AREA_HA numeric(18,4),
  OWN_HA numeric(18,4),
  PERM_HA numeric(18,4),
  TEMP_HA numeric(18,4),
  RENT bigint,
  ANNULLED integer)
as
declare ds date;
declare de date;
declare all_r smallint;
declare ids varchar(8000);
declare rows_ integer = 0;
declare t_holdings integer = 0;
declare t_plots integer = 0;
declare t_area_ha numeric(18,4) = 0;
declare t_own_ha numeric(18,4) = 0;
declare t_perm_ha numeric(18,4) = 0;
declare t_temp_ha numeric(18,4) = 0;
declare t_rent bigint = 0;
declare t_annulled integer = 0;
declare t_subjects integer = 0;
declare fiz smallint;
declare gos smallint;
declare opf integer;
declare s_fiz smallint;
declare s_gos smallint;
declare s_opf integer;
declare s_n integer;
declare more_s smallint = 1;
-- Holders with a holding registered in the period, by legal form, in the
-- order of the form's rows. Counted apart from the areas (a holder has many
-- parts, a part many holders).
declare subjects_ cursor for (
  select o.ID, o.FIZ, o.GOS, count(distinct f.SID) N
    from REP_FACT f
    join SUB_OPF o on o.ID + 0 = f.OPF + 0
   where f.DATAV between :ds and :de and f.REG = 1
     and (:all_r = 1 or :ids containing (',' || f.RID || ','))
   group by o.FIZ, o.GOS, o.ID
   order by o.FIZ desc, o.GOS, o.ID);
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  open subjects_;
  fetch subjects_ into :s_opf, :s_fiz, :s_gos, :s_n;
  if (row_count = 0) then more_s = 0;
  for with ev as (
      select f.REG, f.PART_ID, f.PSQ, f.ZID, f.PR, f.AR_STAV, f.SID, f.OPF
        from REP_FACT f
       where f.DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || f.RID || ','))),
    pp as (
      select OPF, PART_ID, ZID, PSQ, max(REG) HAS_REG, sum(REG) N_REG, sum(1 - REG) N_ANN,
             max(iif(REG = 1 and PR starting with '01', 1, 0)) F_OWN,
             max(iif(REG = 1 and PR starting with '02001', 1, 0)) F_PERM,
             max(iif(REG = 1 and PR starting with '02002', 1, 0)) F_TEMP,
             sum(iif(REG = 1 and PR starting with '02002', coalesce(AR_STAV, 0), 0)) RENT
        from ev group by OPF, PART_ID, ZID, PSQ),
    g as (
      select OPF, sum(N_REG) HOLDINGS, count(distinct iif(HAS_REG = 1, ZID, null)) PLOTS,
             cast(coalesce(sum(PSQ * HAS_REG), 0) as numeric(18,4)) / 10000 AREA_HA, cast(coalesce(sum(PSQ * F_OWN), 0) as numeric(18,4)) / 10000 OWN_HA,
             cast(coalesce(sum(PSQ * F_PERM), 0) as numeric(18,4)) / 10000 PERM_HA, cast(coalesce(sum(PSQ * F_TEMP), 0) as numeric(18,4)) / 10000 TEMP_HA,
             sum(RENT) RENT, sum(N_ANN) ANNULLED
        from pp group by OPF)
    select o.SHORTNAME, o.TEXTNAME,
           trim(case when o.FIZ = 1 then 'физические лица' when o.GOS = 1 then 'государственные'
                else 'негосударственные' end),
           g.HOLDINGS, g.PLOTS, g.AREA_HA, g.OWN_HA, g.PERM_HA, g.TEMP_HA, g.RENT, g.ANNULLED, o.FIZ, o.GOS, o.ID
      from g join SUB_OPF o on o.ID = g.OPF
     order by o.FIZ desc, o.GOS, o.ID
      into :SHORTNAME, :TEXTNAME, :HOLDER_KIND, :HOLDINGS, :PLOTS, :AREA_HA, :OWN_HA, :PERM_HA, :TEMP_HA, :RENT, :ANNULLED,
           :fiz, :gos, :opf do
  begin
    -- The subjects of this form come from the subjects cursor, in the same order.
    while (more_s = 1 and (s_fiz > fiz or (s_fiz = fiz and (s_gos < gos or (s_gos = gos and s_opf < opf))))) do
    begin
      fetch subjects_ into :s_opf, :s_fiz, :s_gos, :s_n;
      if (row_count = 0) then more_s = 0;
    end
    SUBJECTS = iif(more_s = 1 and s_opf = opf, s_n, 0);
    rows_ = rows_ + 1;
    t_subjects = t_subjects + SUBJECTS;
    t_holdings = t_holdings + HOLDINGS;
    t_plots = t_plots + PLOTS;
    t_area_ha = t_area_ha + AREA_HA;
    t_own_ha = t_own_ha + OWN_HA;
    t_perm_ha = t_perm_ha + PERM_HA;
    t_temp_ha = t_temp_ha + TEMP_HA;
    t_rent = t_rent + RENT;
    t_annulled = t_annulled + ANNULLED;
    suspend;
  end

  close subjects_;
  if (rows_ > 0) then
  begin
    SHORTNAME = null;
    TEXTNAME = 'Итого';
    HOLDER_KIND = null;
    SUBJECTS = t_subjects;
    HOLDINGS = t_holdings;
    PLOTS = t_plots;
    AREA_HA = t_area_ha;
    OWN_HA = t_own_ha;
    PERM_HA = t_perm_ha;
    TEMP_HA = t_temp_ha;
    RENT = t_rent;
    ANNULLED = t_annulled;
    suspend;
  end
end^

-- Form 69: land-type composition (ZU_UG) of the plots with rights registered
-- in the period, by land type and land category.
create or alter procedure REP_FORM_69 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
returns (
  KLKOD varchar(14),
  TEXTNAME varchar(252),
  PLOTS integer,
  AREA_HA numeric(18,4),
  CAT01_HA numeric(18,4),
  CAT02_HA numeric(18,4),
  CAT03_HA numeric(18,4),
  CAT04_06_HA numeric(18,4),
  CAT07_HA numeric(18,4))
as
declare ds date;
declare de date;
declare all_r smallint;
declare ids varchar(8000);
declare rows_ integer = 0;
declare t_area_ha numeric(18,4) = 0;
declare t_cat01_ha numeric(18,4) = 0;
declare t_cat02_ha numeric(18,4) = 0;
declare t_cat03_ha numeric(18,4) = 0;
declare t_cat04_06_ha numeric(18,4) = 0;
declare t_cat07_ha numeric(18,4) = 0;
declare t_plots integer = 0;
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  t_plots = 0;
  for with ev as (
      select 1 REG, f.ZID, f.CAT
        from REP_FACT f
       where f.DATAV between :ds and :de and f.REG = 1
        and (:all_r = 1 or :ids containing (',' || f.RID || ','))),
    pz as (select ZID, max(CAT) CAT from ev group by ZID),
    -- Only plots with a land-type row appear in a row of the form, so only
    -- they count in the total.
    pl as (select ZID, CAT, count(*) over () N_PLOTS from pz
            where exists (select 1 from ZU_UG u where u.CAD_ZU_ID = pz.ZID)),
    g as (
      select left(u.UG_PODVID_KLKOD, 2) UGT, max(pl.N_PLOTS) N_PLOTS, count(distinct pl.ZID) PLOTS, cast(coalesce(sum(u.SQUARE), 0) as numeric(18,4)) / 10000 AREA_HA,
             cast(coalesce(sum(iif(pl.CAT = '01', u.SQUARE, 0)), 0) as numeric(18,4)) / 10000 CAT01_HA,
             cast(coalesce(sum(iif(pl.CAT = '02', u.SQUARE, 0)), 0) as numeric(18,4)) / 10000 CAT02_HA,
             cast(coalesce(sum(iif(pl.CAT = '03', u.SQUARE, 0)), 0) as numeric(18,4)) / 10000 CAT03_HA,
             cast(coalesce(sum(iif(pl.CAT in ('04', '05', '06'), u.SQUARE, 0)), 0) as numeric(18,4)) / 10000 CAT04_06_HA,
             cast(coalesce(sum(iif(pl.CAT = '07', u.SQUARE, 0)), 0) as numeric(18,4)) / 10000 CAT07_HA
        from pl join ZU_UG u on u.CAD_ZU_ID = pl.ZID
       group by 1)
    select t.KLKOD, t.TEXTNAME, g.PLOTS, g.AREA_HA, g.CAT01_HA, g.CAT02_HA, g.CAT03_HA, g.CAT04_06_HA, g.CAT07_HA,
           g.N_PLOTS
      from g join UG t on t.KLKOD = g.UGT
     order by t.KLKOD
      into :KLKOD, :TEXTNAME, :PLOTS, :AREA_HA, :CAT01_HA, :CAT02_HA, :CAT03_HA, :CAT04_06_HA, :CAT07_HA, :t_plots do
  begin
    rows_ = rows_ + 1;
    t_area_ha = t_area_ha + AREA_HA;
    t_cat01_ha = t_cat01_ha + CAT01_HA;
    t_cat02_ha = t_cat02_ha + CAT02_HA;
    t_cat03_ha = t_cat03_ha + CAT03_HA;
    t_cat04_06_ha = t_cat04_06_ha + CAT04_06_HA;
    t_cat07_ha = t_cat07_ha + CAT07_HA;
    suspend;
  end
  if (rows_ > 0) then
  begin
    KLKOD = null;
    TEXTNAME = 'Итого';
    PLOTS = t_plots;
    AREA_HA = t_area_ha;
    CAT01_HA = t_cat01_ha;
    CAT02_HA = t_cat02_ha;
    CAT03_HA = t_cat03_ha;
    CAT04_06_HA = t_cat04_06_ha;
    CAT07_HA = t_cat07_ha;
    suspend;
  end
end^

-- Form 70: plots with rights registered in the period by purpose (ZU_CN):
-- plot areas, built-up areas, cadastral value, encumbered plots.
create or alter procedure REP_FORM_70 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
returns (
  TEXTNAME varchar(252),
  PLOTS integer,
  AREA_HA numeric(18,4),
  BUILT_HA numeric(18,4),
  OCENKA bigint,
  HOLDINGS integer,
  FIZ_HA numeric(18,4),
  LEGAL_HA numeric(18,4),
  ENCUMBERED integer)
as
declare ds date;
declare de date;
declare all_r smallint;
declare ids varchar(8000);
declare rows_ integer = 0;
declare t_plots integer = 0;
declare t_area_ha numeric(18,4) = 0;
declare t_built_ha numeric(18,4) = 0;
declare t_ocenka bigint = 0;
declare t_holdings integer = 0;
declare t_fiz_ha numeric(18,4) = 0;
declare t_legal_ha numeric(18,4) = 0;
declare t_encumbered integer = 0;
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  for with ev as (
      select 1 REG, f.ZID, f.CN, f.ZSQ, f.SQ_POSTR, f.OCENKA, o.FIZ
        from REP_FACT f
        join SUB_OPF o on o.ID + 0 = f.OPF + 0
       where f.DATAV between :ds and :de and f.REG = 1
        and (:all_r = 1 or :ids containing (',' || f.RID || ','))),
    pl as (
      select ZID, CN, ZSQ, SQ_POSTR, OCENKA, count(*) N,
             max(iif(FIZ = 1, 1, 0)) F_FIZ, max(iif(FIZ = 0, 1, 0)) F_LEGAL
        from ev group by ZID, CN, ZSQ, SQ_POSTR, OCENKA),
    g as (
      select CN, count(*) PLOTS, cast(coalesce(sum(ZSQ), 0) as numeric(18,4)) / 10000 AREA_HA, cast(coalesce(sum(SQ_POSTR), 0) as numeric(18,4)) / 10000 BUILT_HA,
             coalesce(sum(OCENKA), 0) OCENKA, sum(N) HOLDINGS,
             cast(coalesce(sum(ZSQ * F_FIZ), 0) as numeric(18,4)) / 10000 FIZ_HA, cast(coalesce(sum(ZSQ * F_LEGAL), 0) as numeric(18,4)) / 10000 LEGAL_HA,
             sum(iif(exists(select 1 from ZU_OBREM zo where zo.CAD_ZU_ID = pl.ZID), 1, 0)) ENCUMBERED
        from pl group by CN)
    select c.TEXTNAME, g.PLOTS, g.AREA_HA, g.BUILT_HA, g.OCENKA, g.HOLDINGS, g.FIZ_HA, g.LEGAL_HA, g.ENCUMBERED
      from g join ZU_CN c on c.ID = g.CN
     order by c.TEXTNAME, c.ID
      into :TEXTNAME, :PLOTS, :AREA_HA, :BUILT_HA, :OCENKA, :HOLDINGS, :FIZ_HA, :LEGAL_HA, :ENCUMBERED do
  begin
    rows_ = rows_ + 1;
    t_plots = t_plots + PLOTS;
    t_area_ha = t_area_ha + AREA_HA;
    t_built_ha = t_built_ha + BUILT_HA;
    t_ocenka = t_ocenka + OCENKA;
    t_holdings = t_holdings + HOLDINGS;
    t_fiz_ha = t_fiz_ha + FIZ_HA;
    t_legal_ha = t_legal_ha + LEGAL_HA;
    t_encumbered = t_encumbered + ENCUMBERED;
    suspend;
  end

  if (rows_ > 0) then
  begin
    TEXTNAME = 'Итого';
    PLOTS = t_plots;
    AREA_HA = t_area_ha;
    BUILT_HA = t_built_ha;
    OCENKA = t_ocenka;
    HOLDINGS = t_holdings;
    FIZ_HA = t_fiz_ha;
    LEGAL_HA = t_legal_ha;
    ENCUMBERED = t_encumbered;
    suspend;
  end
end^

-- Form 71: rights ended in the period (annulled holdings) by land category.
create or alter procedure REP_FORM_71 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
returns (
  KLKOD varchar(14),
  TEXTNAME varchar(252),
  HOLDINGS integer,
  PLOTS integer,
  AREA_HA numeric(18,4),
  OWN_HOLDINGS integer,
  OWN_HA numeric(18,4),
  USE_HOLDINGS integer,
  USE_HA numeric(18,4),
  FIZ_HOLDINGS integer,
  LEGAL_HOLDINGS integer)
as
declare ds date;
declare de date;
declare all_r smallint;
declare ids varchar(8000);
declare rows_ integer = 0;
declare t_holdings integer = 0;
declare t_plots integer = 0;
declare t_area_ha numeric(18,4) = 0;
declare t_own_holdings integer = 0;
declare t_own_ha numeric(18,4) = 0;
declare t_use_holdings integer = 0;
declare t_use_ha numeric(18,4) = 0;
declare t_fiz_holdings integer = 0;
declare t_legal_holdings integer = 0;
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  for with ev as (
      select 0 REG, f.PART_ID, f.PSQ, f.ZID, f.CAT, f.PR, o.FIZ
        from REP_FACT f
        join SUB_OPF o on o.ID + 0 = f.OPF + 0
       where f.DATAV between :ds and :de and f.REG = 0
        and (:all_r = 1 or :ids containing (',' || f.RID || ','))),
    pp as (
      select CAT, PART_ID, ZID, PSQ, count(*) N,
             sum(iif(PR starting with '01', 1, 0)) N_OWN, sum(iif(PR starting with '02', 1, 0)) N_USE,
             max(iif(PR starting with '01', 1, 0)) F_OWN, max(iif(PR starting with '02', 1, 0)) F_USE,
             sum(iif(FIZ = 1, 1, 0)) N_FIZ, sum(iif(FIZ = 0, 1, 0)) N_LEGAL
        from ev group by CAT, PART_ID, ZID, PSQ),
    g as (
      select CAT, sum(N) HOLDINGS, count(distinct ZID) PLOTS, cast(coalesce(sum(PSQ), 0) as numeric(18,4)) / 10000 AREA_HA,
             sum(N_OWN) OWN_HOLDINGS, cast(coalesce(sum(PSQ * F_OWN), 0) as numeric(18,4)) / 10000 OWN_HA,
             sum(N_USE) USE_HOLDINGS, cast(coalesce(sum(PSQ * F_USE), 0) as numeric(18,4)) / 10000 USE_HA,
             sum(N_FIZ) FIZ_HOLDINGS, sum(N_LEGAL) LEGAL_HOLDINGS
        from pp group by CAT)
    select m.KLKOD, m.TEXTNAME, g.HOLDINGS, g.PLOTS, g.AREA_HA, g.OWN_HOLDINGS, g.OWN_HA,
           g.USE_HOLDINGS, g.USE_HA, g.FIZ_HOLDINGS, g.LEGAL_HOLDINGS
      from g join KZ_MAIN m on m.KLKOD = g.CAT
     order by m.KLKOD
      into :KLKOD, :TEXTNAME, :HOLDINGS, :PLOTS, :AREA_HA, :OWN_HOLDINGS, :OWN_HA, :USE_HOLDINGS, :USE_HA, :FIZ_HOLDINGS, :LEGAL_HOLDINGS do
  begin
    rows_ = rows_ + 1;
    t_holdings = t_holdings + HOLDINGS;
    t_plots = t_plots + PLOTS;
    t_area_ha = t_area_ha + AREA_HA;
    t_own_holdings = t_own_holdings + OWN_HOLDINGS;
    t_own_ha = t_own_ha + OWN_HA;
    t_use_holdings = t_use_holdings + USE_HOLDINGS;
    t_use_ha = t_use_ha + USE_HA;
    t_fiz_holdings = t_fiz_holdings + FIZ_HOLDINGS;
    t_legal_holdings = t_legal_holdings + LEGAL_HOLDINGS;
    suspend;
  end

  if (rows_ > 0) then
  begin
    KLKOD = null;
    TEXTNAME = 'Итого';
    HOLDINGS = t_holdings;
    PLOTS = t_plots;
    AREA_HA = t_area_ha;
    OWN_HOLDINGS = t_own_holdings;
    OWN_HA = t_own_ha;
    USE_HOLDINGS = t_use_holdings;
    USE_HA = t_use_ha;
    FIZ_HOLDINGS = t_fiz_holdings;
    LEGAL_HOLDINGS = t_legal_holdings;
    suspend;
  end
end^

-- Form 72: temporary land use (rights "02002") registered in the period by land
-- category: terms, payment and rent.
create or alter procedure REP_FORM_72 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
returns (
  KLKOD varchar(14),
  TEXTNAME varchar(252),
  HOLDINGS integer,
  PLOTS integer,
  AREA_HA numeric(18,4),
  SHORT_HA numeric(18,4),
  LONG_HA numeric(18,4),
  PAID_HA numeric(18,4),
  FREE_HA numeric(18,4),
  RENT bigint,
  AVG_TERM numeric(9,1))
as
declare ds date;
declare de date;
declare all_r smallint;
declare ids varchar(8000);
declare rows_ integer = 0;
declare t_holdings integer = 0;
declare t_plots integer = 0;
declare t_area_ha numeric(18,4) = 0;
declare t_short_ha numeric(18,4) = 0;
declare t_long_ha numeric(18,4) = 0;
declare t_paid_ha numeric(18,4) = 0;
declare t_free_ha numeric(18,4) = 0;
declare t_rent bigint = 0;
declare t_avg_term numeric(9,1) = 0;
declare term_sum bigint;
declare term_n integer;
declare t_term_sum bigint = 0;
declare t_term_n integer = 0;
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  for with ev as (
      select 1 REG, f.PART_ID, f.PSQ, f.ZID, f.CAT, f.PR, f.SROK, f.AR_STAV
        from REP_FACT f
       where f.PR || '' starting with '02002' and f.DATAV between :ds and :de and f.REG = 1
        and (:all_r = 1 or :ids containing (',' || f.RID || ','))),
    pp as (
      select CAT, PART_ID, ZID, PSQ, count(*) N,
             max(iif(substring(PR from 9 for 3) = '001', 1, 0)) F_SHORT,
             max(iif(substring(PR from 9 for 3) = '002', 1, 0)) F_LONG,
             max(iif(substring(PR from 12 for 3) = '001', 1, 0)) F_PAID,
             max(iif(substring(PR from 12 for 3) = '002', 1, 0)) F_FREE,
             sum(coalesce(AR_STAV, 0)) RENT, sum(coalesce(SROK, 0)) TERM_SUM, count(SROK) TERM_N
        from ev group by CAT, PART_ID, ZID, PSQ),
    g as (
      select CAT, sum(N) HOLDINGS, count(distinct ZID) PLOTS, cast(coalesce(sum(PSQ), 0) as numeric(18,4)) / 10000 AREA_HA,
             cast(coalesce(sum(PSQ * F_SHORT), 0) as numeric(18,4)) / 10000 SHORT_HA, cast(coalesce(sum(PSQ * F_LONG), 0) as numeric(18,4)) / 10000 LONG_HA,
             cast(coalesce(sum(PSQ * F_PAID), 0) as numeric(18,4)) / 10000 PAID_HA, cast(coalesce(sum(PSQ * F_FREE), 0) as numeric(18,4)) / 10000 FREE_HA,
             sum(RENT) RENT,
             iif(sum(TERM_N) = 0, null, cast(sum(TERM_SUM) as numeric(18,1)) / sum(TERM_N)) AVG_TERM,
             sum(TERM_SUM) TERM_SUM, sum(TERM_N) TERM_N
        from pp group by CAT)
    select m.KLKOD, m.TEXTNAME, g.HOLDINGS, g.PLOTS, g.AREA_HA, g.SHORT_HA, g.LONG_HA, g.PAID_HA, g.FREE_HA,
           g.RENT, g.AVG_TERM, g.TERM_SUM, g.TERM_N
      from g join KZ_MAIN m on m.KLKOD = g.CAT
     order by m.KLKOD
      into :KLKOD, :TEXTNAME, :HOLDINGS, :PLOTS, :AREA_HA, :SHORT_HA, :LONG_HA, :PAID_HA, :FREE_HA, :RENT, :AVG_TERM, :term_sum, :term_n do
  begin
    rows_ = rows_ + 1;
    t_holdings = t_holdings + HOLDINGS;
    t_plots = t_plots + PLOTS;
    t_area_ha = t_area_ha + AREA_HA;
    t_short_ha = t_short_ha + SHORT_HA;
    t_long_ha = t_long_ha + LONG_HA;
    t_paid_ha = t_paid_ha + PAID_HA;
    t_free_ha = t_free_ha + FREE_HA;
    t_rent = t_rent + RENT;
    t_term_sum = t_term_sum + term_sum;
    t_term_n = t_term_n + term_n;
    suspend;
  end
  if (t_term_n > 0) then
    t_avg_term = cast(t_term_sum as numeric(18,1)) / t_term_n;
  else
    t_avg_term = null;

  if (rows_ > 0) then
  begin
    KLKOD = null;
    TEXTNAME = 'Итого';
    HOLDINGS = t_holdings;
    PLOTS = t_plots;
    AREA_HA = t_area_ha;
    SHORT_HA = t_short_ha;
    LONG_HA = t_long_ha;
    PAID_HA = t_paid_ha;
    FREE_HA = t_free_ha;
    RENT = t_rent;
    AVG_TERM = t_avg_term;
    suspend;
  end
end^

set term ; ^

-- Every role may run every form.
grant execute on procedure REP_FORM_26 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_FORM_27 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_FORM_28 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_FORM_68 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_FORM_69 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_FORM_70 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_FORM_71 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_FORM_72 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;

grant execute on procedure REP_RAION_FILTER to procedure REP_FORM_26;
grant select on REP_FACT to procedure REP_FORM_26;
grant select on SUB_OPF to procedure REP_FORM_26;
grant select on KZ_MAIN to procedure REP_FORM_26;
grant select on PR_PODVID to procedure REP_FORM_26;
grant select on CAD_RAION to procedure REP_FORM_26;
grant select on UG to procedure REP_FORM_26;
grant select on ZU_UG to procedure REP_FORM_26;
grant select on ZU_CN to procedure REP_FORM_26;
grant select on ZU_OBREM to procedure REP_FORM_26;
grant execute on procedure REP_RAION_FILTER to procedure REP_FORM_27;
grant select on REP_FACT to procedure REP_FORM_27;
grant select on SUB_OPF to procedure REP_FORM_27;
grant select on KZ_MAIN to procedure REP_FORM_27;
grant select on PR_PODVID to procedure REP_FORM_27;
grant select on CAD_RAION to procedure REP_FORM_27;
grant select on UG to procedure REP_FORM_27;
grant select on ZU_UG to procedure REP_FORM_27;
grant select on ZU_CN to procedure REP_FORM_27;
grant select on ZU_OBREM to procedure REP_FORM_27;
grant execute on procedure REP_RAION_FILTER to procedure REP_FORM_28;
grant select on REP_FACT to procedure REP_FORM_28;
grant select on SUB_OPF to procedure REP_FORM_28;
grant select on KZ_MAIN to procedure REP_FORM_28;
grant select on PR_PODVID to procedure REP_FORM_28;
grant select on CAD_RAION to procedure REP_FORM_28;
grant select on UG to procedure REP_FORM_28;
grant select on ZU_UG to procedure REP_FORM_28;
grant select on ZU_CN to procedure REP_FORM_28;
grant select on ZU_OBREM to procedure REP_FORM_28;
grant execute on procedure REP_RAION_FILTER to procedure REP_FORM_68;
grant select on REP_FACT to procedure REP_FORM_68;
grant select on SUB_OPF to procedure REP_FORM_68;
grant select on KZ_MAIN to procedure REP_FORM_68;
grant select on PR_PODVID to procedure REP_FORM_68;
grant select on CAD_RAION to procedure REP_FORM_68;
grant select on UG to procedure REP_FORM_68;
grant select on ZU_UG to procedure REP_FORM_68;
grant select on ZU_CN to procedure REP_FORM_68;
grant select on ZU_OBREM to procedure REP_FORM_68;
grant execute on procedure REP_RAION_FILTER to procedure REP_FORM_69;
grant select on REP_FACT to procedure REP_FORM_69;
grant select on SUB_OPF to procedure REP_FORM_69;
grant select on KZ_MAIN to procedure REP_FORM_69;
grant select on PR_PODVID to procedure REP_FORM_69;
grant select on CAD_RAION to procedure REP_FORM_69;
grant select on UG to procedure REP_FORM_69;
grant select on ZU_UG to procedure REP_FORM_69;
grant select on ZU_CN to procedure REP_FORM_69;
grant select on ZU_OBREM to procedure REP_FORM_69;
grant execute on procedure REP_RAION_FILTER to procedure REP_FORM_70;
grant select on REP_FACT to procedure REP_FORM_70;
grant select on SUB_OPF to procedure REP_FORM_70;
grant select on KZ_MAIN to procedure REP_FORM_70;
grant select on PR_PODVID to procedure REP_FORM_70;
grant select on CAD_RAION to procedure REP_FORM_70;
grant select on UG to procedure REP_FORM_70;
grant select on ZU_UG to procedure REP_FORM_70;
grant select on ZU_CN to procedure REP_FORM_70;
grant select on ZU_OBREM to procedure REP_FORM_70;
grant execute on procedure REP_RAION_FILTER to procedure REP_FORM_71;
grant select on REP_FACT to procedure REP_FORM_71;
grant select on SUB_OPF to procedure REP_FORM_71;
grant select on KZ_MAIN to procedure REP_FORM_71;
grant select on PR_PODVID to procedure REP_FORM_71;
grant select on CAD_RAION to procedure REP_FORM_71;
grant select on UG to procedure REP_FORM_71;
grant select on ZU_UG to procedure REP_FORM_71;
grant select on ZU_CN to procedure REP_FORM_71;
grant select on ZU_OBREM to procedure REP_FORM_71;
grant execute on procedure REP_RAION_FILTER to procedure REP_FORM_72;
grant select on REP_FACT to procedure REP_FORM_72;
grant select on SUB_OPF to procedure REP_FORM_72;
grant select on KZ_MAIN to procedure REP_FORM_72;
grant select on PR_PODVID to procedure REP_FORM_72;
grant select on CAD_RAION to procedure REP_FORM_72;
grant select on UG to procedure REP_FORM_72;
grant select on ZU_UG to procedure REP_FORM_72;
grant select on ZU_CN to procedure REP_FORM_72;
grant select on ZU_OBREM to procedure REP_FORM_72;
