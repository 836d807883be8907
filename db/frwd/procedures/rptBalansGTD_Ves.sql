-- A declaration's totals: declared, and taken into the warehouse by receiving acts.
-- @param @cstmDeclDoc_code int
select d.totalPlaceCount as gplaceCount, d.totalWeightGross as gWeightGross, d.totalWeightNett as gWeightNett,
       (select sum(i.raiComPktCnt) from vexpRaItem i where i.cstmDeclDoc_code = d.cstmDeclDoc_id) as PacketCount,
       (select sum(i.raiComPkgCnt) from vexpRaItem i where i.cstmDeclDoc_code = d.cstmDeclDoc_id) as PackageCount,
       (select sum(i.raiComWghtGr) from vexpRaItem i where i.cstmDeclDoc_code = d.cstmDeclDoc_id) as WeightGross,
       (select sum(i.raiComWghtNt) from vexpRaItem i where i.cstmDeclDoc_code = d.cstmDeclDoc_id) as WeightNett
from cstmDeclDoc d
where d.cstmDeclDoc_id = @cstmDeclDoc_code;
