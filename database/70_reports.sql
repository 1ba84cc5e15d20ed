-- Reference procedures of the period forms 26, 27, 28, 68, 69, 70, 71, 72
-- (REP_REF_FORM_NN), computed from the holdings and their documents, parts,
-- plots and quarters themselves. The forms the program runs (REP_FORM_NN,
-- 75_report_facts.sql) read the registration facts instead and must give the
-- same rows; the tests and bench_reports compare the two.
--
-- Every form takes the period VDATE_START..VDATE_END (both days included; an
-- empty bound leaves that side open) and the district numbers text VRAION as
-- the user typed it: cadastral district numbers (CAD_RAION.CADNUM) separated
-- by anything that is not a digit ("036, 037", "36 37"); numbers shorter than
-- three digits are padded with zeros; an empty text (or one without digits)
-- means every district.
--
-- A holding (PO) is "registered in the period" when the date of its
-- certifying document (DOC_UD.DATAV) lies in the period, and "ended in the
-- period" when the date of its annulling title document (DOC_ANN_ID ->
-- DOC_UST.DATAV) does. Areas are in hectares with four decimals (1 m2 =
-- 0.0001 ha). An area of rights counts each plot part once per row, however
-- many co-holders the part has. Rows are returned only for groups that have
-- data, in code order, followed by one total row ("Итого"); a period without
-- data gives no rows. docs/reports.md describes every column.

-- Indexes that let the forms start from the documents of the period.
create index IDX_DOC_UD_DATAV on DOC_UD (DATAV);
create index IDX_DOC_UST_DATAV on DOC_UST (DATAV);

-- The holdings of the forms with everything the forms count them by: one row
-- per holding and its certifying document (registered) or its annulling title
-- document (ended), with that document's date. REP_PARTS_REGISTERED stops at
-- the quarter; REP_HOLDINGS_REGISTERED adds to it the holder's legal form for the
-- forms that count by kind of holder (each join left out is a lookup saved per
-- holding). The registered joins start from the document: "d.ID + 0" keeps the
-- holdings from driving the join, so a plan begins with the document date
-- index and reaches the holdings through their foreign-key index; the "+ 0"
-- on the subject join keeps the legal forms from starting it, and the legal
-- forms (a few dozen rows) are joined by hash ("+ 0" on both sides), read
-- once instead of looked up per holding. A form that filters on the right code writes it as an
-- expression (PR || '') so that the right-code index cannot start the join
-- either. The ended holdings have two views, one from the date index of the
-- title documents and one from the holdings themselves; REP_ENDED_ACCESS
-- chooses between them.
create view REP_PARTS_REGISTERED (DATAV, PO_ID, PART_ID, PSQ, ZID, CAT, PR, SROK, AR_STAV, SID, RID, CN, ZSQ,
                                  SQ_POSTR, OCENKA) as
  select d.DATAV, po.ID, po.ZU_PART_ID, p.SQUARE, z.ID, left(z.KZ_SUB_KLKOD, 2), po.PR_PODVID_KLKOD, po.SROK,
         po.AR_STAV, po.SUBJECT_ID, k.CAD_RAION_ID, z.ZU_CN_ID, z.SQUARE, z.SQ_POSTR, z.OCENKA
    from DOC_UD d
    join PO po on po.DOC_UD_ID = d.ID + 0
    join ZU_PART p on p.ID = po.ZU_PART_ID
    join CAD_ZU z on z.ID = p.CAD_ZU_ID
    join CAD_KV k on k.ID = z.CAD_KV_ID;

create view REP_HOLDINGS_REGISTERED (DATAV, PO_ID, PART_ID, PSQ, ZID, CAT, PR, SROK, AR_STAV, SID, RID, CN, ZSQ,
                                     SQ_POSTR, OCENKA, OPF, FIZ, GOS) as
  select r.DATAV, r.PO_ID, r.PART_ID, r.PSQ, r.ZID, r.CAT, r.PR, r.SROK, r.AR_STAV, r.SID, r.RID, r.CN, r.ZSQ,
         r.SQ_POSTR, r.OCENKA, o.ID, o.FIZ, o.GOS
    from REP_PARTS_REGISTERED r
    join SUBJECT s on s.ID = r.SID + 0
    join SUB_OPF o on o.ID + 0 = s.SUB_OPF_ID + 0;

create view REP_HOLDINGS_ENDED (DATAV, PO_ID, PART_ID, PSQ, ZID, CAT, PR, SROK, AR_STAV, SID, RID, CN, ZSQ,
                                SQ_POSTR, OCENKA, OPF, FIZ, GOS) as
  select d.DATAV, po.ID, po.ZU_PART_ID, p.SQUARE, z.ID, left(z.KZ_SUB_KLKOD, 2), po.PR_PODVID_KLKOD, po.SROK,
         po.AR_STAV, po.SUBJECT_ID, k.CAD_RAION_ID, z.ZU_CN_ID, z.SQUARE, z.SQ_POSTR, z.OCENKA, o.ID, o.FIZ, o.GOS
    from DOC_UST d
    join PO po on po.DOC_ANN_ID = d.ID + 0
    join ZU_PART p on p.ID = po.ZU_PART_ID
    join CAD_ZU z on z.ID = p.CAD_ZU_ID
    join CAD_KV k on k.ID = z.CAD_KV_ID
    join SUBJECT s on s.ID = po.SUBJECT_ID + 0
    join SUB_OPF o on o.ID + 0 = s.SUB_OPF_ID + 0;

-- The same ended holdings reached the other way: from the holdings that have an
-- annulling document (ANN_ID, through its foreign-key index) to the date of
-- that document. Cheaper than the date index when the period holds more title
-- documents than there are ended holdings at all (REP_ENDED_ACCESS decides).
create view REP_HOLDINGS_ANNULLED (ANN_ID, DATAV, PO_ID, PART_ID, PSQ, ZID, CAT, PR, SROK, AR_STAV, SID, RID, CN,
                                   ZSQ, SQ_POSTR, OCENKA, OPF, FIZ, GOS) as
  select po.DOC_ANN_ID, d.DATAV, po.ID, po.ZU_PART_ID, p.SQUARE, z.ID, left(z.KZ_SUB_KLKOD, 2), po.PR_PODVID_KLKOD,
         po.SROK, po.AR_STAV, po.SUBJECT_ID, k.CAD_RAION_ID, z.ZU_CN_ID, z.SQUARE, z.SQ_POSTR, z.OCENKA, o.ID, o.FIZ,
         o.GOS
    from PO po
    join DOC_UST d on d.ID = po.DOC_ANN_ID
    join ZU_PART p on p.ID = po.ZU_PART_ID
    join CAD_ZU z on z.ID = p.CAD_ZU_ID
    join CAD_KV k on k.ID = z.CAD_KV_ID
    join SUBJECT s on s.ID = po.SUBJECT_ID + 0
    join SUB_OPF o on o.ID + 0 = s.SUB_OPF_ID + 0;

set term ^ ;

-- The district filter of the forms: ALL_DISTRICTS = 1 when the text names no
-- number; otherwise IDS lists the CAD_RAION ids of the named districts as
-- ",12,15," (",": none matched).
create or alter procedure REP_RAION_FILTER (VRAION varchar(1000))
returns (ALL_DISTRICTS smallint, IDS varchar(8000))
as
declare txt varchar(1001);
declare i integer;
declare n integer;
declare c char(1);
declare tok varchar(20) = '';
declare seen varchar(4000) = ',';
declare rid integer;
begin
  ALL_DISTRICTS = 1;
  IDS = ',';
  txt = coalesce(VRAION, '') || ' ';
  n = char_length(txt);
  i = 1;
  while (i <= n) do
  begin
    c = substring(txt from i for 1);
    if (c in ('0', '1', '2', '3', '4', '5', '6', '7', '8', '9')) then
    begin
      if (char_length(tok) < 20) then tok = tok || c;
    end
    else if (tok <> '') then
    begin
      ALL_DISTRICTS = 0;
      if (char_length(tok) < 3) then tok = lpad(tok, 3, '0');
      if (position(',' || tok || ',' in seen) = 0 and char_length(seen) < 3900) then
      begin
        seen = seen || tok || ',';
        for select ID from CAD_RAION where CADNUM = :tok into :rid do
          if (char_length(IDS) < 7980) then IDS = IDS || rid || ',';
      end
      tok = '';
    end
    i = i + 1;
  end
  suspend;
end^


-- How the forms reach the holdings ended in DS..DE: through the date index of
-- the title documents (REP_HOLDINGS_ENDED) when the period holds no more title
-- documents than there are ended holdings, otherwise from the ended holdings
-- themselves (REP_HOLDINGS_ANNULLED). A form reads both views, one of them
-- over an empty range: BY_DATE_START..BY_DATE_END for the date index,
-- ANN_ID > BY_HOLDING_MIN for the holdings. The documents of the period are
-- counted only up to the number of ended holdings, so the choice costs no
-- more than the cheaper way itself.
create or alter procedure REP_ENDED_ACCESS (DS date, DE date)
returns (BY_DATE_START date, BY_DATE_END date, BY_HOLDING_MIN integer)
as
declare n_ended integer;
declare n_docs integer;
begin
  DS = coalesce(DS, date '1900-01-01');
  DE = coalesce(DE, date '9999-12-31');
  select count(*) from PO where DOC_ANN_ID > 0 into :n_ended;
  select count(*) from (select first (:n_ended + 1) 1 X from DOC_UST where DATAV between :DS and :DE) into :n_docs;
  if (n_docs <= n_ended) then
  begin
    BY_DATE_START = DS;
    BY_DATE_END = DE;
    BY_HOLDING_MIN = 2147483647;
  end
  else
  begin
    BY_DATE_START = date '9999-12-31';
    BY_DATE_END = date '1900-01-01';
    BY_HOLDING_MIN = 0;
  end
  suspend;
end^

-- Form 26: rights registered and ended in the period by land category.
create or alter procedure REP_REF_FORM_26 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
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
declare e_start date;
declare e_end date;
declare e_min integer;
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
  select BY_DATE_START, BY_DATE_END, BY_HOLDING_MIN from REP_ENDED_ACCESS(:ds, :de) into :e_start, :e_end, :e_min;
  for with ev as (
      select 1 REG, PART_ID, PSQ, ZID, CAT, PR
        from REP_PARTS_REGISTERED
       where DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))
      union all
      select 0 REG, PART_ID, PSQ, ZID, CAT, PR
        from REP_HOLDINGS_ENDED
       where DATAV between :e_start and :e_end
        and (:all_r = 1 or :ids containing (',' || RID || ','))
      union all
      select 0 REG, PART_ID, PSQ, ZID, CAT, PR
        from REP_HOLDINGS_ANNULLED
       where ANN_ID > :e_min and DATAV + 0 between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))),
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
create or alter procedure REP_REF_FORM_27 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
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
      select 1 REG, PART_ID, PSQ, ZID, PR, FIZ, GOS
        from REP_HOLDINGS_REGISTERED
       where DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))),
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
create or alter procedure REP_REF_FORM_28 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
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
declare e_start date;
declare e_end date;
declare e_min integer;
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
  select BY_DATE_START, BY_DATE_END, BY_HOLDING_MIN from REP_ENDED_ACCESS(:ds, :de) into :e_start, :e_end, :e_min;
  for with ev as (
      select 1 REG, PART_ID, PSQ, ZID, PR, RID
        from REP_PARTS_REGISTERED
       where DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))
      union all
      select 0 REG, PART_ID, PSQ, ZID, PR, RID
        from REP_HOLDINGS_ENDED
       where DATAV between :e_start and :e_end
        and (:all_r = 1 or :ids containing (',' || RID || ','))
      union all
      select 0 REG, PART_ID, PSQ, ZID, PR, RID
        from REP_HOLDINGS_ANNULLED
       where ANN_ID > :e_min and DATAV + 0 between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))),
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
create or alter procedure REP_REF_FORM_68 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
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
declare e_start date;
declare e_end date;
declare e_min integer;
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
-- parts, a part many holders), but without the parts and plots unless a
-- district filter needs them.
declare subjects_ cursor for (
  select o.ID, o.FIZ, o.GOS, count(distinct po.SUBJECT_ID) N
    from DOC_UD d
    join PO po on po.DOC_UD_ID = d.ID + 0
    join SUBJECT s on s.ID = po.SUBJECT_ID + 0
    join SUB_OPF o on o.ID + 0 = s.SUB_OPF_ID + 0
   where d.DATAV between :ds and :de
     and (:all_r = 1 or exists (select 1 from ZU_PART p join CAD_ZU z on z.ID = p.CAD_ZU_ID join CAD_KV k on k.ID = z.CAD_KV_ID
                                 where p.ID = po.ZU_PART_ID and :ids containing (',' || k.CAD_RAION_ID || ',')))
   group by o.FIZ, o.GOS, o.ID
   order by o.FIZ desc, o.GOS, o.ID);
begin
  ds = coalesce(VDATE_START, date '1900-01-01');
  de = coalesce(VDATE_END, date '9999-12-31');
  select ALL_DISTRICTS, IDS from REP_RAION_FILTER(:VRAION) into :all_r, :ids;
  select BY_DATE_START, BY_DATE_END, BY_HOLDING_MIN from REP_ENDED_ACCESS(:ds, :de) into :e_start, :e_end, :e_min;
  open subjects_;
  fetch subjects_ into :s_opf, :s_fiz, :s_gos, :s_n;
  if (row_count = 0) then more_s = 0;
  for with ev as (
      select 1 REG, PART_ID, PSQ, ZID, PR, AR_STAV, SID, OPF
        from REP_HOLDINGS_REGISTERED
       where DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))
      union all
      select 0 REG, PART_ID, PSQ, ZID, PR, AR_STAV, SID, OPF
        from REP_HOLDINGS_ENDED
       where DATAV between :e_start and :e_end
        and (:all_r = 1 or :ids containing (',' || RID || ','))
      union all
      select 0 REG, PART_ID, PSQ, ZID, PR, AR_STAV, SID, OPF
        from REP_HOLDINGS_ANNULLED
       where ANN_ID > :e_min and DATAV + 0 between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))),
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
create or alter procedure REP_REF_FORM_69 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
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
      select 1 REG, ZID, CAT
        from REP_PARTS_REGISTERED
       where DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))),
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
create or alter procedure REP_REF_FORM_70 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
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
      select 1 REG, ZID, CN, ZSQ, SQ_POSTR, OCENKA, FIZ
        from REP_HOLDINGS_REGISTERED
       where DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))),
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
create or alter procedure REP_REF_FORM_71 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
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
declare e_start date;
declare e_end date;
declare e_min integer;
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
  select BY_DATE_START, BY_DATE_END, BY_HOLDING_MIN from REP_ENDED_ACCESS(:ds, :de) into :e_start, :e_end, :e_min;
  for with ev as (
      select 0 REG, PART_ID, PSQ, ZID, CAT, PR, FIZ
        from REP_HOLDINGS_ENDED
       where DATAV between :e_start and :e_end
        and (:all_r = 1 or :ids containing (',' || RID || ','))
      union all
      select 0 REG, PART_ID, PSQ, ZID, CAT, PR, FIZ
        from REP_HOLDINGS_ANNULLED
       where ANN_ID > :e_min and DATAV + 0 between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))),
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
create or alter procedure REP_REF_FORM_72 (VDATE_START date, VDATE_END date, VRAION varchar(1000))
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
      select 1 REG, PART_ID, PSQ, ZID, CAT, PR, SROK, AR_STAV
        from REP_PARTS_REGISTERED
       where PR || '' starting with '02002' and DATAV between :ds and :de
        and (:all_r = 1 or :ids containing (',' || RID || ','))),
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
grant execute on procedure REP_REF_FORM_26 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_REF_FORM_27 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_REF_FORM_28 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_REF_FORM_68 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_REF_FORM_69 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_REF_FORM_70 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_REF_FORM_71 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_REF_FORM_72 to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant execute on procedure REP_RAION_FILTER to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;

grant execute on procedure REP_RAION_FILTER to procedure REP_REF_FORM_26;
grant select on DOC_UD to procedure REP_REF_FORM_26;
grant select on DOC_UST to procedure REP_REF_FORM_26;
grant select on PO to procedure REP_REF_FORM_26;
grant select on ZU_PART to procedure REP_REF_FORM_26;
grant select on CAD_ZU to procedure REP_REF_FORM_26;
grant select on CAD_KV to procedure REP_REF_FORM_26;
grant select on SUBJECT to procedure REP_REF_FORM_26;
grant select on SUB_OPF to procedure REP_REF_FORM_26;
grant select on KZ_MAIN to procedure REP_REF_FORM_26;
grant select on PR_PODVID to procedure REP_REF_FORM_26;
grant select on CAD_RAION to procedure REP_REF_FORM_26;
grant select on UG to procedure REP_REF_FORM_26;
grant select on ZU_UG to procedure REP_REF_FORM_26;
grant select on ZU_CN to procedure REP_REF_FORM_26;
grant select on ZU_OBREM to procedure REP_REF_FORM_26;
grant execute on procedure REP_RAION_FILTER to procedure REP_REF_FORM_27;
grant select on DOC_UD to procedure REP_REF_FORM_27;
grant select on DOC_UST to procedure REP_REF_FORM_27;
grant select on PO to procedure REP_REF_FORM_27;
grant select on ZU_PART to procedure REP_REF_FORM_27;
grant select on CAD_ZU to procedure REP_REF_FORM_27;
grant select on CAD_KV to procedure REP_REF_FORM_27;
grant select on SUBJECT to procedure REP_REF_FORM_27;
grant select on SUB_OPF to procedure REP_REF_FORM_27;
grant select on KZ_MAIN to procedure REP_REF_FORM_27;
grant select on PR_PODVID to procedure REP_REF_FORM_27;
grant select on CAD_RAION to procedure REP_REF_FORM_27;
grant select on UG to procedure REP_REF_FORM_27;
grant select on ZU_UG to procedure REP_REF_FORM_27;
grant select on ZU_CN to procedure REP_REF_FORM_27;
grant select on ZU_OBREM to procedure REP_REF_FORM_27;
grant execute on procedure REP_RAION_FILTER to procedure REP_REF_FORM_28;
grant select on DOC_UD to procedure REP_REF_FORM_28;
grant select on DOC_UST to procedure REP_REF_FORM_28;
grant select on PO to procedure REP_REF_FORM_28;
grant select on ZU_PART to procedure REP_REF_FORM_28;
grant select on CAD_ZU to procedure REP_REF_FORM_28;
grant select on CAD_KV to procedure REP_REF_FORM_28;
grant select on SUBJECT to procedure REP_REF_FORM_28;
grant select on SUB_OPF to procedure REP_REF_FORM_28;
grant select on KZ_MAIN to procedure REP_REF_FORM_28;
grant select on PR_PODVID to procedure REP_REF_FORM_28;
grant select on CAD_RAION to procedure REP_REF_FORM_28;
grant select on UG to procedure REP_REF_FORM_28;
grant select on ZU_UG to procedure REP_REF_FORM_28;
grant select on ZU_CN to procedure REP_REF_FORM_28;
grant select on ZU_OBREM to procedure REP_REF_FORM_28;
grant execute on procedure REP_RAION_FILTER to procedure REP_REF_FORM_68;
grant select on DOC_UD to procedure REP_REF_FORM_68;
grant select on DOC_UST to procedure REP_REF_FORM_68;
grant select on PO to procedure REP_REF_FORM_68;
grant select on ZU_PART to procedure REP_REF_FORM_68;
grant select on CAD_ZU to procedure REP_REF_FORM_68;
grant select on CAD_KV to procedure REP_REF_FORM_68;
grant select on SUBJECT to procedure REP_REF_FORM_68;
grant select on SUB_OPF to procedure REP_REF_FORM_68;
grant select on KZ_MAIN to procedure REP_REF_FORM_68;
grant select on PR_PODVID to procedure REP_REF_FORM_68;
grant select on CAD_RAION to procedure REP_REF_FORM_68;
grant select on UG to procedure REP_REF_FORM_68;
grant select on ZU_UG to procedure REP_REF_FORM_68;
grant select on ZU_CN to procedure REP_REF_FORM_68;
grant select on ZU_OBREM to procedure REP_REF_FORM_68;
grant execute on procedure REP_RAION_FILTER to procedure REP_REF_FORM_69;
grant select on DOC_UD to procedure REP_REF_FORM_69;
grant select on DOC_UST to procedure REP_REF_FORM_69;
grant select on PO to procedure REP_REF_FORM_69;
grant select on ZU_PART to procedure REP_REF_FORM_69;
grant select on CAD_ZU to procedure REP_REF_FORM_69;
grant select on CAD_KV to procedure REP_REF_FORM_69;
grant select on SUBJECT to procedure REP_REF_FORM_69;
grant select on SUB_OPF to procedure REP_REF_FORM_69;
grant select on KZ_MAIN to procedure REP_REF_FORM_69;
grant select on PR_PODVID to procedure REP_REF_FORM_69;
grant select on CAD_RAION to procedure REP_REF_FORM_69;
grant select on UG to procedure REP_REF_FORM_69;
grant select on ZU_UG to procedure REP_REF_FORM_69;
grant select on ZU_CN to procedure REP_REF_FORM_69;
grant select on ZU_OBREM to procedure REP_REF_FORM_69;
grant execute on procedure REP_RAION_FILTER to procedure REP_REF_FORM_70;
grant select on DOC_UD to procedure REP_REF_FORM_70;
grant select on DOC_UST to procedure REP_REF_FORM_70;
grant select on PO to procedure REP_REF_FORM_70;
grant select on ZU_PART to procedure REP_REF_FORM_70;
grant select on CAD_ZU to procedure REP_REF_FORM_70;
grant select on CAD_KV to procedure REP_REF_FORM_70;
grant select on SUBJECT to procedure REP_REF_FORM_70;
grant select on SUB_OPF to procedure REP_REF_FORM_70;
grant select on KZ_MAIN to procedure REP_REF_FORM_70;
grant select on PR_PODVID to procedure REP_REF_FORM_70;
grant select on CAD_RAION to procedure REP_REF_FORM_70;
grant select on UG to procedure REP_REF_FORM_70;
grant select on ZU_UG to procedure REP_REF_FORM_70;
grant select on ZU_CN to procedure REP_REF_FORM_70;
grant select on ZU_OBREM to procedure REP_REF_FORM_70;
grant execute on procedure REP_RAION_FILTER to procedure REP_REF_FORM_71;
grant select on DOC_UD to procedure REP_REF_FORM_71;
grant select on DOC_UST to procedure REP_REF_FORM_71;
grant select on PO to procedure REP_REF_FORM_71;
grant select on ZU_PART to procedure REP_REF_FORM_71;
grant select on CAD_ZU to procedure REP_REF_FORM_71;
grant select on CAD_KV to procedure REP_REF_FORM_71;
grant select on SUBJECT to procedure REP_REF_FORM_71;
grant select on SUB_OPF to procedure REP_REF_FORM_71;
grant select on KZ_MAIN to procedure REP_REF_FORM_71;
grant select on PR_PODVID to procedure REP_REF_FORM_71;
grant select on CAD_RAION to procedure REP_REF_FORM_71;
grant select on UG to procedure REP_REF_FORM_71;
grant select on ZU_UG to procedure REP_REF_FORM_71;
grant select on ZU_CN to procedure REP_REF_FORM_71;
grant select on ZU_OBREM to procedure REP_REF_FORM_71;
grant execute on procedure REP_RAION_FILTER to procedure REP_REF_FORM_72;
grant select on DOC_UD to procedure REP_REF_FORM_72;
grant select on DOC_UST to procedure REP_REF_FORM_72;
grant select on PO to procedure REP_REF_FORM_72;
grant select on ZU_PART to procedure REP_REF_FORM_72;
grant select on CAD_ZU to procedure REP_REF_FORM_72;
grant select on CAD_KV to procedure REP_REF_FORM_72;
grant select on SUBJECT to procedure REP_REF_FORM_72;
grant select on SUB_OPF to procedure REP_REF_FORM_72;
grant select on KZ_MAIN to procedure REP_REF_FORM_72;
grant select on PR_PODVID to procedure REP_REF_FORM_72;
grant select on CAD_RAION to procedure REP_REF_FORM_72;
grant select on UG to procedure REP_REF_FORM_72;
grant select on ZU_UG to procedure REP_REF_FORM_72;
grant select on ZU_CN to procedure REP_REF_FORM_72;
grant select on ZU_OBREM to procedure REP_REF_FORM_72;
grant select on CAD_RAION to procedure REP_RAION_FILTER;
grant select on DOC_UD to view REP_PARTS_REGISTERED;
grant select on PO to view REP_PARTS_REGISTERED;
grant select on ZU_PART to view REP_PARTS_REGISTERED;
grant select on CAD_ZU to view REP_PARTS_REGISTERED;
grant select on CAD_KV to view REP_PARTS_REGISTERED;
grant select on DOC_UST to view REP_HOLDINGS_ANNULLED;
grant select on PO to view REP_HOLDINGS_ANNULLED;
grant select on ZU_PART to view REP_HOLDINGS_ANNULLED;
grant select on CAD_ZU to view REP_HOLDINGS_ANNULLED;
grant select on CAD_KV to view REP_HOLDINGS_ANNULLED;
grant select on SUBJECT to view REP_HOLDINGS_ANNULLED;
grant select on SUB_OPF to view REP_HOLDINGS_ANNULLED;
grant select on DOC_UST to view REP_HOLDINGS_ENDED;
grant select on REP_PARTS_REGISTERED to view REP_HOLDINGS_REGISTERED;
grant select on SUBJECT to view REP_HOLDINGS_REGISTERED;
grant select on SUB_OPF to view REP_HOLDINGS_REGISTERED;
grant select on PO to view REP_HOLDINGS_ENDED;
grant select on ZU_PART to view REP_HOLDINGS_ENDED;
grant select on CAD_ZU to view REP_HOLDINGS_ENDED;
grant select on CAD_KV to view REP_HOLDINGS_ENDED;
grant select on SUBJECT to view REP_HOLDINGS_ENDED;
grant select on SUB_OPF to view REP_HOLDINGS_ENDED;
grant select on REP_PARTS_REGISTERED to procedure REP_REF_FORM_26;
grant select on REP_PARTS_REGISTERED to procedure REP_REF_FORM_27;
grant select on REP_PARTS_REGISTERED to procedure REP_REF_FORM_28;
grant select on REP_PARTS_REGISTERED to procedure REP_REF_FORM_68;
grant select on REP_PARTS_REGISTERED to procedure REP_REF_FORM_69;
grant select on REP_PARTS_REGISTERED to procedure REP_REF_FORM_70;
grant select on REP_PARTS_REGISTERED to procedure REP_REF_FORM_71;
grant select on REP_PARTS_REGISTERED to procedure REP_REF_FORM_72;
grant select on REP_HOLDINGS_ANNULLED to procedure REP_REF_FORM_26;
grant select on REP_HOLDINGS_ANNULLED to procedure REP_REF_FORM_28;
grant select on REP_HOLDINGS_ANNULLED to procedure REP_REF_FORM_68;
grant select on REP_HOLDINGS_ANNULLED to procedure REP_REF_FORM_71;
grant execute on procedure REP_ENDED_ACCESS to procedure REP_REF_FORM_26;
grant execute on procedure REP_ENDED_ACCESS to procedure REP_REF_FORM_28;
grant execute on procedure REP_ENDED_ACCESS to procedure REP_REF_FORM_68;
grant execute on procedure REP_ENDED_ACCESS to procedure REP_REF_FORM_71;
grant select on PO to procedure REP_ENDED_ACCESS;
grant select on DOC_UST to procedure REP_ENDED_ACCESS;
grant select on REP_HOLDINGS_REGISTERED to procedure REP_REF_FORM_26;
grant select on REP_HOLDINGS_ENDED to procedure REP_REF_FORM_26;
grant select on REP_HOLDINGS_REGISTERED to procedure REP_REF_FORM_27;
grant select on REP_HOLDINGS_ENDED to procedure REP_REF_FORM_27;
grant select on REP_HOLDINGS_REGISTERED to procedure REP_REF_FORM_28;
grant select on REP_HOLDINGS_ENDED to procedure REP_REF_FORM_28;
grant select on REP_HOLDINGS_REGISTERED to procedure REP_REF_FORM_68;
grant select on REP_HOLDINGS_ENDED to procedure REP_REF_FORM_68;
grant select on REP_HOLDINGS_REGISTERED to procedure REP_REF_FORM_69;
grant select on REP_HOLDINGS_ENDED to procedure REP_REF_FORM_69;
grant select on REP_HOLDINGS_REGISTERED to procedure REP_REF_FORM_70;
grant select on REP_HOLDINGS_ENDED to procedure REP_REF_FORM_70;
grant select on REP_HOLDINGS_REGISTERED to procedure REP_REF_FORM_71;
grant select on REP_HOLDINGS_ENDED to procedure REP_REF_FORM_71;
grant select on REP_HOLDINGS_REGISTERED to procedure REP_REF_FORM_72;
grant select on REP_HOLDINGS_ENDED to procedure REP_REF_FORM_72;
